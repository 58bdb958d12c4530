// Single values, counters and the simulator's own input and output taps. Inputs answer
// from the signal model at the current model time, using the active settings.
#include <cmath>
#include <string>

#include "description/clock_rule.h"
#include "engine/signal_model.h"
#include "engine/subsystem.h"
#include "log/last_error.h"

namespace vxsim {
namespace {

uint64_t PortMask(int lines) {
  return lines >= 32 ? 0xFFFFFFFFULL : (1ULL << lines) - 1ULL;
}

int CheckGain(double gain) {
  if (!std::isfinite(gain) || gain <= 0.0)
    return Fail(VXE_INVALID_ARGUMENT, "a gain must be positive");
  return VX_OK;
}

int RequirePort(int channel) {
  if (channel != 0) {
    return Fail(VXE_BAD_CHANNEL,
                "a port or counter has channel 0 only, not " + std::to_string(channel));
  }
  return VX_OK;
}

bool IsMeasureMode(int mode) {
  return mode == VX_CTR_MEASURE || mode == VX_CTR_CONT_MEASURE;
}

}  // namespace

// ---- Signal evaluation --------------------------------------------------------------

double Subsystem::InputValue(int channel, double now, uint64_t k) const {
  const auto fixed = fixedInputs_.find(channel);
  if (fixed != fixedInputs_.end()) return fixed->second;
  double sensed = 0.0;
  if (SensorInput(channel, now, k, &sensed)) return sensed;
  const SignalDesc& signal = desc_.signals[static_cast<std::size_t>(channel)];
  switch (signal.shape) {
    case SignalShape::kLoopback: {
      const Subsystem* source = loopSources_[static_cast<std::size_t>(channel)];
      return source == nullptr ? 0.0 : source->OutputVolts(signal.channel);
    }
    case SignalShape::kRamp:
      return CodeToVolts(RampCode(signal, k, desc_.resolution, desc_.encoding), active_.rangeMin,
                         active_.rangeMax, desc_.resolution, desc_.encoding);
    default:
      return AnalogValue(signal, channel, now, k);
  }
}

int64_t Subsystem::InputCode(int channel, double gain, double now, uint64_t k) const {
  const SignalDesc& signal = desc_.signals[static_cast<std::size_t>(channel)];
  if (signal.shape == SignalShape::kRamp && fixedInputs_.count(channel) == 0) {
    return RampCode(signal, k, desc_.resolution, desc_.encoding);  // raw codes, gain aside
  }
  return VoltsToCode(InputValue(channel, now, k) * gain, active_.rangeMin, active_.rangeMax,
                     desc_.resolution, desc_.encoding);
}

uint64_t Subsystem::CountNow(double now) const {
  const auto fixed = fixedInputs_.find(0);
  if (fixed != fixedInputs_.end()) {
    return static_cast<uint64_t>(static_cast<int64_t>(fixed->second)) & PortMask(desc_.resolution);
  }
  if (!running_) return frozenCount_;
  const SignalDesc& signal = desc_.signals[0];
  if (IsMeasureMode(active_.counterMode) && signal.shape == SignalShape::kRamp) {
    // The time between two edges of the input, in ticks of the base clock.
    if (signal.rate <= 0.0 || !desc_.clock) return 0;
    return static_cast<uint64_t>(std::llround(desc_.clock->base / signal.rate)) &
           PortMask(desc_.resolution);
  }
  return CountValue(signal, now - runStart_, desc_.resolution);
}

void Subsystem::FreezeCount(double now) {
  if (Is(VX_SS_CT)) frozenCount_ = CountNow(now);
}

// ---- Driver calls -------------------------------------------------------------------

int Subsystem::GetSingleValue(int32_t* value, int channel, double gain, double now) {
  if (value == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the value");
  if (Is(VX_SS_AI)) {
    int r = CheckChannel(channel);
    if (r == VX_OK) r = CheckGain(gain);
    if (r != VX_OK) return r;
    const double kept = KeptGain(desc_, gain);
    const int64_t code = InputCode(channel, kept, now, samplesTaken_[channel]++);
    *value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(code)));
    return VX_OK;
  }
  if (Is(VX_SS_DIN)) {
    const int r = RequirePort(channel);
    if (r != VX_OK) return r;
    *value = static_cast<int32_t>(InputPort(now));
    return VX_OK;
  }
  return Fail(VXE_NOT_SUPPORTED, "single values are read from analog and digital inputs");
}

int Subsystem::GetSingleFloatValue(float* value, int channel, double gain, double now) {
  if (value == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the value");
  if (!Is(VX_SS_AI)) return Fail(VXE_NOT_SUPPORTED, "float values come from analog inputs");
  int r = CheckChannel(channel);
  if (r == VX_OK) r = CheckGain(gain);
  if (r != VX_OK) return r;
  *value = static_cast<float>(InputValue(channel, now, samplesTaken_[channel]++));
  return VX_OK;
}

int Subsystem::PutSingleValue(int32_t value, int channel, double gain) {
  if (Is(VX_SS_AO)) {
    int r = CheckChannel(channel);
    if (r == VX_OK) r = CheckGain(gain);
    if (r != VX_OK) return r;
    const int bits = desc_.resolution;
    const int64_t lowest = -(int64_t{1} << (bits - 1));
    const int64_t highest = (int64_t{1} << bits) - 1;
    if (value < lowest || value > highest) {
      return Fail(VXE_INVALID_ARGUMENT, "code " + std::to_string(value) + " does not fit " +
                                            std::to_string(bits) + " bits");
    }
    outputCodes_[channel] = NormaliseCode(value, bits, desc_.encoding);
    return VX_OK;
  }
  if (Is(VX_SS_DOUT)) {
    const int r = RequirePort(channel);
    if (r != VX_OK) return r;
    portValue_ = static_cast<uint32_t>(value);
    return VX_OK;
  }
  return Fail(VXE_NOT_SUPPORTED, "single values are written to analog and digital outputs");
}

int Subsystem::ReadCounter(uint32_t* count, double now) {
  if (count == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the count");
  if (!Is(VX_SS_CT)) return Fail(VXE_NOT_SUPPORTED, "not a counter/timer");
  *count = static_cast<uint32_t>(CountNow(now));
  return VX_OK;
}

// ---- Simulator taps -----------------------------------------------------------------

int Subsystem::SetInput(int channel, double value) {
  if (!std::isfinite(value)) return Fail(VXE_INVALID_ARGUMENT, "the value must be finite");
  if (Is(VX_SS_AI)) {
    const int r = CheckChannel(channel);
    if (r != VX_OK) return r;
  } else if (Is(VX_SS_DIN) || Is(VX_SS_CT)) {
    const int r = RequirePort(channel);
    if (r != VX_OK) return r;
    if (value != std::floor(value) || value < -2147483648.0 || value > 4294967295.0) {
      return Fail(VXE_INVALID_ARGUMENT, "a port value or count is a whole 32-bit number");
    }
  } else {
    return Fail(VXE_NOT_SUPPORTED, "only inputs can be fixed");
  }
  fixedInputs_[channel] = value;
  return VX_OK;
}

int Subsystem::LastOutput(int channel, long long* value) const {
  if (value == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the value");
  if (Is(VX_SS_AO)) {
    const int r = CheckChannel(channel);
    if (r != VX_OK) return r;
    const auto& code = outputCodes_[static_cast<std::size_t>(channel)];
    if (!code) return Fail(VXE_NO_VALUE, "nothing was written to this channel since reset");
    *value = *code;
    return VX_OK;
  }
  if (Is(VX_SS_DOUT)) {
    const int r = RequirePort(channel);
    if (r != VX_OK) return r;
    if (!portValue_) return Fail(VXE_NO_VALUE, "nothing was written to this port since reset");
    *value = static_cast<long long>(*portValue_);
    return VX_OK;
  }
  return Fail(VXE_NOT_SUPPORTED, "only outputs have a last output");
}

double Subsystem::OutputVolts(int channel) const {
  const auto& code = outputCodes_[static_cast<std::size_t>(channel)];
  if (!code) return 0.0;
  return CodeToVolts(*code, active_.rangeMin, active_.rangeMax, desc_.resolution, desc_.encoding);
}

uint32_t Subsystem::OutputPort() const {
  return portValue_.value_or(0);
}

uint32_t Subsystem::InputPort(double now) const {
  uint64_t port = 0;
  const auto fixed = fixedInputs_.find(0);
  const SignalDesc& signal = desc_.signals[0];
  if (fixed != fixedInputs_.end()) {
    port = static_cast<uint64_t>(static_cast<int64_t>(fixed->second));
  } else if (signal.shape == SignalShape::kLoopback) {
    port = loopSources_[0] == nullptr ? 0 : loopSources_[0]->OutputPort();
  } else {
    port = CountValue(signal, now, 32);
  }
  return static_cast<uint32_t>(port & PortMask(desc_.lines));
}

}  // namespace vxsim
