/*
 * Takes a subsystem from acquired to configured, running and idle again. Settings exist twice:
 * Config copies the pending set over the active one and refuses to while a run is under way. Start
 * needs an earlier Config, and Stop, Abort and ResetSettings all end a run through EndRun. Stop
 * and Abort append notifications for the caller to post.
 */
#include "engine/subsystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/signal_model.h"
#include "log/last_error.h"

namespace vxsim {

Subsystem::Subsystem(const SubsystemDesc& desc, Board& board)
    : desc_(desc),
      board_(board),
      caps_(desc.capabilities),
      pending_(DefaultSettings(desc)),
      active_(pending_),
      samplesTaken_(static_cast<std::size_t>(desc.channels), 0),
      outputCodes_(static_cast<std::size_t>(desc.channels)),
      loopSources_(static_cast<std::size_t>(desc.channels), nullptr) {}

void Subsystem::SetLoopSource(int channel, const Subsystem* source) {
  // The index is not checked here: channel must be from 0 to the description's channel count less
  // one.
  loopSources_[static_cast<std::size_t>(channel)] = source;
}

// Capabilities, output codes, fixed inputs and scripted run states are not reset, so they carry
// over from the previous holder.
void Subsystem::Acquire(uint64_t handle, uint64_t boardHandle) {
  holder = handle;
  holderBoard = boardHandle;
  pending_ = DefaultSettings(desc_);
  active_ = pending_;
  configured_ = false;
  running_ = false;
  stream_ = StreamRun{};
  frozenCount_ = Is(VX_SS_CT) ? CountValue(desc_.signals[0], 0.0, desc_.resolution) : 0;
  std::fill(samplesTaken_.begin(), samplesTaken_.end(), 0);
}

// ---- Capabilities -------------------------------------------------------------------

double Subsystem::Capability(int cap) const {
  const auto it = caps_.find(cap);
  // An unlisted capability reads as 0, which Has takes as absent.
  return it == caps_.end() ? 0.0 : it->second;
}

int Subsystem::GetCapability(int cap, int* value) const {
  if (value == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the value");
  // Drops the fraction toward zero (2.9 gives 2, -2.9 gives -2), then clamps, because converting a
  // double outside int's range is undefined.
  const double v = std::trunc(Capability(cap));
  constexpr double kMax = std::numeric_limits<int>::max();
  constexpr double kMin = std::numeric_limits<int>::min();
  *value = v >= kMax ? std::numeric_limits<int>::max()
                     : (v <= kMin ? std::numeric_limits<int>::min() : static_cast<int>(v));
  return VX_OK;
}

int Subsystem::GetCapabilityValue(int cap, double* value) const {
  if (value == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the value");
  *value = Capability(cap);
  return VX_OK;
}

const ValuePairs* Subsystem::Values(int cap) const {
  const auto it = desc_.values.find(cap);
  return it == desc_.values.end() ? nullptr : &it->second;
}

// ---- Run control --------------------------------------------------------------------

int Subsystem::Config() {
  if (running_) return Fail(VXE_BUSY, "the subsystem is running; stop it before configuring");
  // Checked on the pending settings before anything is copied, so a refusal leaves the active ones
  // as they were. The negated comparison refuses NaN as well as zero and negatives.
  if (pending_.triggeredScanEnable != 0 && RetriggerSource(pending_) == VX_TRIG_SOFTWARE &&
      !(pending_.retriggerFrequency > 0.0)) {
    return Fail(VXE_INVALID_ARGUMENT,
                "triggered scan with the internal retrigger needs a retrigger frequency");
  }
  active_ = pending_;
  configured_ = true;
  std::fill(samplesTaken_.begin(), samplesTaken_.end(), 0);
  return VX_OK;
}

int Subsystem::CheckStartable() const {
  if (!configured_) return Fail(VXE_NOT_CONFIGURED, "configure the subsystem before starting it");
  if (running_) return Fail(VXE_BUSY, "the subsystem is already running");
  return VX_OK;
}

// Makes no checks itself: call CheckStartable first, as Start does.
void Subsystem::BeginRun(double now) {
  running_ = true;
  runStart_ = now;
  BeginStream(now);
}

int Subsystem::Start(double now) {
  const int check = CheckStartable();
  if (check != VX_OK) return check;
  BeginRun(now);
  return VX_OK;
}

int Subsystem::Stop(double now, std::vector<unsigned>& messages) {
  if (!running_) return Fail(VXE_ALREADY_STOPPED, "the subsystem is not running");
  if (!stream_.active) {
    EndRun(now);
    return VX_OK;
  }
  // An orderly stop finishes the buffer in progress. An input buffer without a sample
  // is not in progress; an output's buffer in process is, even before its first scan
  // (a finite output is started and stopped at once, and must still play).
  const bool inProgress = stream_.input ? !StreamCanEndNow() : !inProcess.empty();
  if (inProgress) {
    // The run stays running after this return, so Config and Start still give VXE_BUSY until the
    // buffer is finished.
    stream_.stopping = true;
    return VX_OK;
  }
  // Read before EndRun, which ends the stream this flag describes.
  const bool input = stream_.input;
  EndRun(now);
  messages.push_back(VX_MSG_QUEUE_STOPPED);
  if (!input) messages.push_back(VX_MSG_IO_COMPLETE);
  return VX_OK;
}

int Subsystem::Abort(double now, std::vector<unsigned>& messages) {
  if (!running_) return Fail(VXE_ALREADY_STOPPED, "the subsystem is not running");
  const bool output = stream_.active && !stream_.input;
  EndRun(now);
  if (output) messages.push_back(VX_MSG_IO_COMPLETE);  // the output has ceased
  return VX_OK;
}

// Does nothing when idle, so ResetSettings can call it unconditionally and a frozen count is not
// taken again at a later time.
void Subsystem::EndRun(double now) {
  if (!running_) return;
  FreezeCount(now);
  if (stream_.active) EndStream();
  running_ = false;
}

int Subsystem::GetRunState(int* state) {
  if (state == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the run state");
  if (!runStateScript_.empty()) {
    *state = runStateScript_.front();
    // Each call uses up one scripted state; the real state shows again once the script is empty.
    runStateScript_.pop_front();
    return VX_OK;
  }
  *state = running_ ? VX_RUNSTATE_RUNNING : VX_RUNSTATE_IDLE;
  return VX_OK;
}

void Subsystem::ScriptRunState(const int* states, unsigned count) {
  // Replaces what is left of an earlier script; a count of 0 clears it.
  runStateScript_.assign(states, states + count);
}

int Subsystem::ResetSettings(double now) {
  // Ending the run first puts the buffer in progress back in a queue before all are moved to done.
  EndRun(now);
  MoveAllToDone();
  pending_ = DefaultSettings(desc_);
  active_ = pending_;
  configured_ = false;
  return VX_OK;
}

}  // namespace vxsim
