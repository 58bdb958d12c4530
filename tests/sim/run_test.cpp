// Run control: configure, start, stop, abort, reset, scripted run states and
// simultaneous-start lists.
#include "sim_fixture.h"

namespace {

// Reads the state through the driver, so each call also uses up one entry of a script loaded by
// vxSimScriptRunState. The -1 start value keeps a failed call from passing as a real state. The
// check is an EXPECT because gtest's ASSERT macros return without a value and so do not compile in
// a function that returns int.
int RunState(VxSubsystemHandle ss) {
  int state = -1;
  EXPECT_EQ(vxDaGetRunState(ss, &state), 0);
  return state;
}

}  // namespace

using RunControl = SimTest;

// Takes one subsystem from unconfigured through configured and running back to idle, checking at
// each stage which calls are refused. The order matters, since every expected code depends on the
// state the earlier calls left.
TEST_F(RunControl, StartNeedsAConfiguration) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_IDLE);
  EXPECT_EQ(vxDaStart(ss), VXE_NOT_CONFIGURED);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_RUNNING);
  // The refused start and configure leave the run alone, as the stop below still finds something
  // to stop.
  EXPECT_EQ(vxDaStart(ss), VXE_BUSY);
  EXPECT_EQ(vxDaConfig(ss), VXE_BUSY);  // settings cannot change under a running subsystem
  ASSERT_EQ(vxDaStop(ss), 0);
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_IDLE);
  // No vxDaConfig comes between the stop and this start, so it succeeds only if stopping keeps the
  // configuration.
  ASSERT_EQ(vxDaStart(ss), 0);  // the configuration stays
  ASSERT_EQ(vxDaAbort(ss), 0);
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_IDLE);
}

TEST_F(RunControl, StoppingAnIdleSubsystemSaysAlreadyStopped) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  EXPECT_EQ(vxDaStop(ss), VXE_ALREADY_STOPPED);
  EXPECT_EQ(vxDaAbort(ss), VXE_ALREADY_STOPPED);
  EXPECT_EQ(vxDaGetRunState(ss, nullptr), VXE_INVALID_ARGUMENT);
}

TEST_F(RunControl, ResetStopsAndRestoresDefaults) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  ASSERT_EQ(vxDaSetClockFrequency(ss, 5000.0), 0);
  ASSERT_EQ(vxDaSetChannelListSize(ss, 3), 0);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  // Unlike start and configure, which answer VXE_BUSY during a run, a reset is accepted while
  // running and ends the run itself.
  ASSERT_EQ(vxDaResetSubsystem(ss), 0);
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_IDLE);
  double hertz = 0;
  ASSERT_EQ(vxDaGetClockFrequency(ss, &hertz), 0);
  EXPECT_EQ(hertz, 1000.0);
  // Index 1 was valid while the list held three entries; after the reset only index 0 is.
  EXPECT_EQ(vxDaSetChannelListEntry(ss, 1, 0), VXE_INVALID_ARGUMENT);  // one entry again
  // A reset drops the configuration as well, where a stop or an abort keeps it.
  EXPECT_EQ(vxDaStart(ss), VXE_NOT_CONFIGURED);
}

TEST_F(RunControl, ScriptedRunStatesComeFirstThenTheRealOne) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AI, 0);
  const int script[] = {1, 1, 7};
  ASSERT_EQ(vxSimScriptRunState("SIM0", VX_SS_AI, 0, script, 3), 0);
  // Each query takes the next entry, so three queries return 1, 1 and 7 and the fourth falls
  // through to the real state.
  EXPECT_EQ(RunState(ss), 1);
  EXPECT_EQ(RunState(ss), 1);
  EXPECT_EQ(RunState(ss), 7);
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_IDLE);
  EXPECT_EQ(vxDaStop(ss), VXE_ALREADY_STOPPED);  // the script changed nothing real

  // This script is loaded but not read, so without the clearing call below the next query would
  // return 1 instead of idle.
  ASSERT_EQ(vxSimScriptRunState("SIM0", VX_SS_AI, 0, script, 3), 0);
  ASSERT_EQ(vxSimScriptRunState("SIM0", VX_SS_AI, 0, nullptr, 0), 0);  // cleared
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_IDLE);
  // A null script is accepted only with a count of 0, which is the clearing form; a count of 2
  // would promise entries that are not there.
  EXPECT_EQ(vxSimScriptRunState("SIM0", VX_SS_AI, 0, nullptr, 2), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxSimScriptRunState("NOPE", VX_SS_AI, 0, script, 1), VXE_BOARD_NOT_FOUND);
}

TEST_F(RunControl, EndRunIdlesARunningSubsystem) {
  const VxSubsystemHandle ss = Subsystem("SIM0", VX_SS_AO, 0);
  EXPECT_EQ(vxSimEndRun("SIM0", VX_SS_AO, 0), VXE_ALREADY_STOPPED);
  ASSERT_EQ(vxDaConfig(ss), 0);
  ASSERT_EQ(vxDaStart(ss), 0);
  // Ends the run from the simulator's side, without a driver stop. The real state changes, unlike
  // with a script, so the later vxDaStop finds nothing left to stop.
  ASSERT_EQ(vxSimEndRun("SIM0", VX_SS_AO, 0), 0);
  EXPECT_EQ(RunState(ss), VX_RUNSTATE_IDLE);
  EXPECT_EQ(vxDaStop(ss), VXE_ALREADY_STOPPED);
}

using SimultaneousStart = SimTest;

TEST_F(SimultaneousStart, StartsEveryMemberAtOneInstant) {
  Load(R"({"clock": "manual", "boards": [{"name": "A", "subsystems": [
           {"type": 0, "element": 0}, {"type": 5, "element": 0}, {"type": 5, "element": 1}]}]})");
  const VxBoardHandle board = Open("A");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle c0 = Get(board, VX_SS_CT, 0);
  const VxSubsystemHandle c1 = Get(board, VX_SS_CT, 1);
  VxListHandle list = 0;
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&list), 0);
  EXPECT_EQ(vxDaPrestartSimultaneousStartList(list), VXE_INVALID_ARGUMENT);  // empty
  for (VxSubsystemHandle ss : {ai, c0, c1}) {
    ASSERT_EQ(vxDaAddSimultaneousStartSubsystem(list, ss), 0);
  }
  // c0 is already a member, and a duplicate is refused rather than ignored.
  EXPECT_EQ(vxDaAddSimultaneousStartSubsystem(list, c0), VXE_INVALID_ARGUMENT);
  EXPECT_EQ(vxDaPrestartSimultaneousStartList(list), VXE_NOT_CONFIGURED);
  for (VxSubsystemHandle ss : {ai, c0, c1}) ASSERT_EQ(vxDaConfig(ss), 0);
  EXPECT_EQ(vxDaStartSimultaneousStartList(list), VXE_NOT_CONFIGURED);  // not prestarted
  ASSERT_EQ(vxDaPrestartSimultaneousStartList(list), 0);
  ASSERT_EQ(vxDaStartSimultaneousStartList(list), 0);
  for (VxSubsystemHandle ss : {ai, c0, c1}) EXPECT_EQ(RunState(ss), VX_RUNSTATE_RUNNING);

  // The clock is manual, so the counts depend on this step alone and not on how long the test
  // takes. 0.25 s giving 250 counts means 1000 counts per second.
  ASSERT_EQ(vxSimAdvance(0.25), 0);
  uint32_t a = 0, b = 0;
  ASSERT_EQ(vxDaReadCounter(c0, &a), 0);
  ASSERT_EQ(vxDaReadCounter(c1, &b), 0);
  EXPECT_EQ(a, 250u);
  EXPECT_EQ(a, b);  // one start instant

  EXPECT_EQ(vxDaPrestartSimultaneousStartList(list), VXE_BUSY);  // members still running
  ASSERT_EQ(vxDaReleaseSimultaneousStartList(list), 0);
  EXPECT_EQ(vxDaPrestartSimultaneousStartList(list), VXE_INVALID_HANDLE);
}

TEST_F(SimultaneousStart, RefusesSubsystemsWithoutTheCapability) {
  const VxSubsystemHandle din = Subsystem("SIM0", VX_SS_DIN, 0);
  VxListHandle list = 0;
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&list), 0);
  EXPECT_EQ(vxDaAddSimultaneousStartSubsystem(list, din), VXE_NOT_SUPPORTED);
  // A list handle is not accepted as a subsystem, nor a subsystem handle as a list, so the kind of
  // handle is checked and not just its existence.
  EXPECT_EQ(vxDaAddSimultaneousStartSubsystem(list, list), VXE_INVALID_HANDLE);
  EXPECT_EQ(vxDaAddSimultaneousStartSubsystem(din, din), VXE_INVALID_HANDLE);
  EXPECT_EQ(vxDaCreateSimultaneousStartList(nullptr), VXE_INVALID_ARGUMENT);
}

TEST_F(SimultaneousStart, AReleasedMemberLeavesTheList) {
  const VxBoardHandle board = Open("SIM0");
  const VxSubsystemHandle ai = Get(board, VX_SS_AI, 0);
  const VxSubsystemHandle ao = Get(board, VX_SS_AO, 0);
  VxListHandle list = 0;
  ASSERT_EQ(vxDaCreateSimultaneousStartList(&list), 0);
  ASSERT_EQ(vxDaAddSimultaneousStartSubsystem(list, ai), 0);
  ASSERT_EQ(vxDaAddSimultaneousStartSubsystem(list, ao), 0);
  ASSERT_EQ(vxDaConfig(ai), 0);
  ASSERT_EQ(vxDaConfig(ao), 0);
  ASSERT_EQ(vxDaPrestartSimultaneousStartList(list), 0);
  // Releasing a member after the prestart undoes the prestart for the whole list, although ai is
  // still configured.
  ASSERT_EQ(vxDaReleaseDASS(ao), 0);
  EXPECT_EQ(vxDaStartSimultaneousStartList(list), VXE_NOT_CONFIGURED);  // prestart again
  // This succeeds with ai alone, which shows that the released ao no longer counts as a member.
  ASSERT_EQ(vxDaPrestartSimultaneousStartList(list), 0);
  ASSERT_EQ(vxDaStartSimultaneousStartList(list), 0);
  EXPECT_EQ(RunState(ai), VX_RUNSTATE_RUNNING);
}
