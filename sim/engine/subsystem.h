// One simulated subsystem of a board: its capabilities, settings, run state, outputs,
// buffer queues and notification target. Every method runs under the simulator's lock
// and returns 0 or a driver code (with its reason recorded through Fail).
#ifndef VXSIM_SUBSYSTEM_H
#define VXSIM_SUBSYSTEM_H

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "description/description.h"
#include "engine/buffer.h"
#include "engine/notifier.h"
#include "engine/stream_run.h"
#include "engine/subsystem_settings.h"

namespace vxsim {

struct Board;

class Subsystem {
 public:
  Subsystem(const SubsystemDesc& desc, Board& board);

  const SubsystemDesc& Desc() const { return desc_; }
  Board& OwnerBoard() const { return board_; }
  int Type() const { return desc_.type; }
  int Element() const { return desc_.element; }
  bool Is(int type) const { return desc_.type == type; }

  // Wiring done once all subsystems exist: the outputs that loopback inputs follow, and
  // the port or output that the trigger input follows (description key triggerInput).
  void SetLoopSource(int channel, const Subsystem* source);
  void SetTriggerSource(const Subsystem* source) { triggerSource_ = source; }

  // ---- Holding: one live handle at a time -----------------------------------------
  uint64_t holder = 0;       // the live subsystem handle, 0 when free
  uint64_t holderBoard = 0;  // the board handle it was obtained through
  // A fresh handle: settings back to defaults, not configured, idle.
  void Acquire(uint64_t handle, uint64_t boardHandle);

  // ---- Capabilities -----------------------------------------------------------------
  double Capability(int cap) const;
  bool Has(int cap) const { return Capability(cap) != 0.0; }
  void SetCapability(int cap, double value) { caps_[cap] = value; }
  int GetCapability(int cap, int* value) const;
  int GetCapabilityValue(int cap, double* value) const;
  const ValuePairs* Values(int cap) const;

  // ---- Run control (subsystem.cpp) --------------------------------------------------
  // Calls that end or change a clocked run append the notifications it gives, in order,
  // to `messages`; the caller posts them.
  int Config();
  int CheckStartable() const;  // configured and idle
  void BeginRun(double now);   // running from `now` (a start or a simultaneous start)
  int Start(double now);
  int Stop(double now, std::vector<unsigned>& messages);
  int Abort(double now, std::vector<unsigned>& messages);
  int GetRunState(int* state);
  int ResetSettings(double now);
  bool Running() const { return running_; }
  void EndRun(double now);  // idle at once, as if the board finished; nothing is posted
  void ScriptRunState(const int* states, unsigned count);

  // ---- Clocked buffered runs (subsystem_stream.cpp) ---------------------------------
  bool Streaming() const { return running_ && stream_.active; }
  bool StreamIsInput() const { return stream_.input; }
  // A wrap-mode run never ends by itself.
  bool StreamWraps() const { return stream_.wrap; }
  // The run waits for its start trigger, or between groups for a retrigger that is not
  // the board's clock: it follows real time, whatever the speed.
  bool StreamAwaitsTrigger() const {
    return Streaming() && (stream_.trigger.Waiting() || (stream_.scan.Between(stream_.tick) &&
                                                         stream_.scan.retrigger.Waiting()));
  }
  // An edge at the trigger input (vxSimTrigger): a run waiting for an external start
  // trigger begins at the next tick it reaches; one between groups of a triggered scan
  // with an external retrigger begins its next group there; one that waits for an
  // external reference trigger takes it there. Ignored otherwise, as a board ignores an
  // edge it is not waiting for (subsystem_trigger.cpp).
  void ExternalEdge();
  double NextTickTime() const { return stream_.TickTime(stream_.tick); }
  // Processes the run's ticks due by `target` (model time) and before `limit` (at
  // `limit` too when `atLimit`), stopping after the first tick that gave
  // notifications (or after kMostStepsAtOnce); they are appended to `messages`. Returns
  // the time of the last tick processed (-infinity for none). With `waitForBuffers` an input that
  // finds no free buffer waits for one (StreamWaitsForBuffer) instead of ending. With `deferred` an
  // input's batch of at least kDeferredFillWords words stops there instead: its bulk is left in
  // `deferred` for the caller to make (Make), after which the caller ends the batch with
  // EndInputBatch, before anything else touches the run.
  double StreamTicks(double target, double limit, bool atLimit, std::vector<unsigned>& messages,
                     bool waitForBuffers, PendingFill* deferred = nullptr);
  void EndInputBatch(const PendingFill& fill);
  // An input waiting for free buffers, since `StarvedSince` (real time); it goes on
  // once `ResumeAt` of them are ready.
  bool StreamStarved() const { return Streaming() && stream_.starved; }
  std::chrono::steady_clock::time_point StarvedSince() const { return stream_.starvedSince; }
  std::size_t ResumeAt() const { return stream_.resumeAt; }
  // The wait was in vain: the scan is lost and the run ends as without waiting.
  void EndStarvedRun(std::vector<unsigned>& messages);

  // ---- Channel list, range, clock, flow, triggers, counters (subsystem_setup.cpp) ----
  int SetChannelListSize(unsigned size);
  int SetChannelListEntry(unsigned position, int channel);
  int SetChannelListGain(unsigned position, double gain);
  int GetChannelListGain(unsigned position, double* gain) const;
  int SetChannelListFlag(unsigned position, int flag);
  int SetRange(double maxVolts, double minVolts);
  int GetRange(double* maxVolts, double* minVolts) const;
  int GetResolution(int* bits) const;
  int GetEncoding(int* encoding) const;
  int SetChannelType(int configuration);
  int SetClockSource(int source);
  int GetClockSource(int* source) const;
  int SetClockFrequency(double hertz);
  int GetClockFrequency(double* hertz) const;
  int SetExternalClockDivider(unsigned divider);
  int GetExternalClockDivider(unsigned* divider) const;
  int SetSyncMode(unsigned mode);
  int SetDataFlow(int flow);
  int GetDataFlow(int* flow) const;
  int SetWrapMode(int mode);
  int SetTrigger(unsigned trigger);
  int GetTrigger(unsigned* trigger) const;
  int SetSecondaryTrigger(unsigned value);
  int GetSecondaryTrigger(unsigned* value) const;
  int SetReferenceTrigger(unsigned trigger);
  int SetThresholdChannel(int channel);
  int SetThresholdLevel(double volts);
  int SetReferenceThresholdChannel(int channel);
  int SetReferenceThresholdLevel(double volts);
  int SetPostTriggerScanCount(unsigned count);
  int SetTriggeredScanEnable(int enable);
  int SetTriggeredScanCount(unsigned count);
  int SetRetriggerMode(int mode);
  int SetRetriggerSource(int source);
  int SetRetriggerFrequency(double hertz);
  int SetCounterMode(int mode);
  int SetGateType(int gate);
  int SetPulseType(unsigned type);
  int SetPulseWidth(double percent);
  int SetMeasureStartEdge(unsigned edge);
  int SetMeasureStopEdge(unsigned edge);
  int SetQuadDecoder(unsigned prescale, int indexEnable, unsigned scaleMode);

  // ---- Sensor settings and TEDS (subsystem_sensors.cpp) -----------------------------
  // A per-channel setting stored in the pending settings, after the checks.
  template <typename T>
  int SetSensor(int channel, T ChannelSensorSettings::*field, T value, int requiredCap);
  int SetExcitationSource(int source);
  int SetExcitationVoltage(double volts);
  int SetStrainBridgeConfig(int channel, int config);
  int SetBridgeConfiguration(int channel, int config);
  int SetDataFilterType(int filter);
  int GetTeds(TedsKind kind, int channel, unsigned char* record) const;

  // ---- Single values, counters, control inputs and outputs (subsystem_io.cpp) -------
  int GetSingleValue(int32_t* value, int channel, double gain, double now);
  int GetSingleFloatValue(float* value, int channel, double gain, double now);
  int PutSingleValue(int32_t value, int channel, double gain);
  int ReadCounter(uint32_t* count, double now);
  int SetInput(int channel, double value);
  int LastOutput(int channel, long long* value) const;
  // The last output in volts (AO) or as a port value (DOUT), for loopback inputs.
  double OutputVolts(int channel) const;
  uint32_t OutputPort() const;
  // A digital input's port value now, masked to its lines.
  uint32_t InputPort(double now) const;

  // ---- Buffer queues (subsystem_buffers.cpp) ----------------------------------------
  unsigned BytesPerSample() const { return desc_.resolution > 16 ? 4u : 2u; }
  int PutBuffer(Buffer& buffer);
  int GetBuffer(uint64_t* handle);
  int FlushBuffers();
  int GetQueueSize(int queue, int* size) const;
  // The subsystem is released: every queued buffer goes back to the host.
  void ReturnBuffersToHost();
  std::deque<Buffer*> ready;
  std::deque<Buffer*> done;
  std::deque<Buffer*> inProcess;

  // ---- Stalled completions (a scenario's stall, subsystem_buffers.cpp) -------------
  // While stalled, what the run completes is held back: the buffers it finishes (not in
  // the done queue; counted in the in-process queue) and every notification meant for the
  // host, a run's end included. Stalls may overlap; when the last ends the held buffers
  // go to the done queue and the held notifications are handed on, in order.
  void Stall() { ++stalls_; }
  void Unstall(std::vector<unsigned>& messages);
  // True (and the messages kept) while stalled: the caller posts nothing now.
  bool HoldWhileStalled(const std::vector<unsigned>& messages);

  // ---- Notifications ----------------------------------------------------------------
  std::shared_ptr<NotifyRegistration> notify;

 private:
  int CheckChannel(int channel) const;
  int CheckPosition(unsigned position) const;
  int RequireClock() const;
  int RequireAnalog() const;
  bool HasTriggers() const;
  int CheckTriggerCode(unsigned trigger, const int (&caps)[5]) const;
  double InputValue(int channel, double now, uint64_t k) const;  // volts or units
  // The value a described sensor gives the channel now, if it gives one in the channel's
  // active measurement type (subsystem_sensors.cpp).
  bool SensorInput(int channel, double now, uint64_t k, double* value) const;
  // True when SensorInput gives the channel a value in its active measurement type.
  bool SensorGivesValue(int channel) const;
  // SensorInput as a clocked run's sampler calls it (`self` is the subsystem).
  static double SensedValue(const void* self, int channel, double t, uint64_t k);
  int64_t InputCode(int channel, double gain, double now, uint64_t k) const;
  uint64_t CountNow(double now) const;
  void FreezeCount(double now);
  void MoveAllToDone();
  // A run finished `buffer`: to the done queue with a buffer-done, or held back.
  void FinishBuffer(Buffer* buffer, std::vector<unsigned>& messages);

  // Start and reference triggers of clocked runs (subsystem_trigger.cpp).
  void ArmTriggers();
  // The subsystem lists the channels that compare threshold levels themselves.
  bool ComparesLevelsItself() const;
  // The level a threshold start trigger compares with: the threshold DAC's output, or the
  // subsystem's own level when it lists the channels that compare levels themselves.
  double ThresholdLevel() const;
  // Whether the watched trigger comes at the run's current tick.
  bool TriggerComes(TriggerWatch& watch, double level);
  // The wired trigger input's state at model time `now` (subsystem_trigger.cpp).
  bool TriggerInputHigh(double now) const;
  // The start trigger came at the current tick: it becomes tick 0 of the run.
  void BeginAtTrigger();
  // A threshold watch compares as the start trigger does: through the DAC, at the gain of
  // the channel's first entry.
  void CompareAsTheStartTrigger(TriggerWatch& watch) const;
  // Looks for the reference trigger at the current tick; when it comes, the run's end
  // is set a post-trigger count of scans later.
  void WatchReference();
  // The input's run took its last scan (after the reference trigger, or with an orderly
  // stop between groups): the buffer in process is finished with the scans it holds and
  // the run stops.
  void EndWithScansTaken(std::vector<unsigned>& messages);
  // Triggered scan: the first group set up at the start, whether the retrigger comes at
  // the current tick (looked at once per tick), a group beginning at it, and the ticks
  // before an internal retrigger passed at once (false when none was passed).
  void ArmTriggeredScan();
  bool RetriggerComes();
  void BeginGroup();
  bool SkipToRetrigger(double target, double limit, bool atLimit);

  // Clocked runs (subsystem_stream.cpp).
  double RunRate() const;
  bool WritesFloats() const;
  void BeginStream(double now);
  // Ends the run at once. The buffer in progress goes to the done queue when it holds
  // samples (or was partly played), else back to the front of the ready queue.
  void EndStream();
  bool StreamCanEndNow() const;  // nothing of the buffer in progress is done yet
  // Tick by tick: writes the FIFO's scan (finishing buffers, ending the run when none is
  // left) and samples the next scan.
  void InputTick(std::vector<unsigned>& messages, bool waitForBuffers);
  // Ticks due from now on (at most `count` matter to the caller).
  uint64_t AllowedTicks(double target, double limit, bool atLimit) const;
  // How many of `allowed` ticks can go straight into the buffer in process without
  // filling it (0: take the tick-by-tick path).
  uint64_t InputBatch(uint64_t allowed) const;
  // `count` such ticks at once: the FIFO's scan and count - 1 new ones into the buffer,
  // the last scan sampled into the FIFO. BeginInputBatch writes the FIFO's scan and
  // says where the new ones go; EndInputBatch, once they are made, counts them and
  // samples the last scan.
  void InputTicks(uint64_t count);
  PendingFill BeginInputBatch(uint64_t count);
  // Fixed inputs and followed outputs as they stand now, for the next scans sampled.
  void RefreshLevels();
  void OutputTick(std::vector<unsigned>& messages);
  void SkipPlayedScans(double target, double limit, bool atLimit);
  bool TickAllowed(uint64_t tick, double target, double limit, bool atLimit) const;
  Buffer* InputBuffer();
  void SampleScan();  // the scan of the current tick into the FIFO
  // SampleScan, counted against the post-trigger scans, and on to the next tick.
  void TakeScan();
  // The buffer holding the next output sample, finishing played buffers on the way;
  // null when the run ended.
  Buffer* OutputBuffer(std::vector<unsigned>& messages);

  const SubsystemDesc& desc_;
  Board& board_;
  std::map<int, double> caps_;

  Settings pending_;
  Settings active_;
  bool configured_ = false;

  bool running_ = false;
  double runStart_ = 0.0;
  StreamRun stream_;
  std::deque<int> runStateScript_;

  uint64_t frozenCount_ = 0;                         // a counter's value while it is not counting
  std::vector<uint64_t> samplesTaken_;               // single-value reads per channel since config
  std::map<int, double> fixedInputs_;                // set by vxSimSetInput
  std::vector<std::optional<int64_t>> outputCodes_;  // AO, per channel
  std::optional<uint32_t> portValue_;                // DOUT
  std::vector<const Subsystem*> loopSources_;        // per channel
  const Subsystem* triggerSource_ = nullptr;         // what the trigger input is wired to
  unsigned stalls_ = 0;                              // stalls under way
  std::deque<Buffer*> held_;                         // finished while stalled
  std::vector<unsigned> heldMessages_;               // notifications held back meanwhile
};

}  // namespace vxsim

#endif
