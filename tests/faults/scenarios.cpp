// The scenarios of the fault sweep. Every scenario ends with all of its tasks closed,
// so whatever the driver still holds afterwards was left behind. Data steps check what
// they got: ramps of raw codes for analog input, the codes on the outputs for analog
// output, the port value read back for digital, the count for the counter.
#include "scenarios.h"

#include <cstdint>
#include <string>
#include <vector>

#include "axi/axi.h"
#include "vxsim.h"

namespace axi::faults {
namespace {

constexpr const char* kBoard = "F0";

// Manual clock: nothing moves unless a step advances it. Channel 0 and 1 of the analog
// input carry ramps of raw codes (1 per scan, channel 1 from 30000); AO 1 is the 8-bit
// threshold DAC; DIN 0 reads DOUT 0 back; counter 0 counts 1000 per second.
constexpr const char* kManualBoard = R"({
  "clock": "manual",
  "boards": [ { "name": "F0", "model": "KR1108", "subsystems": [
    { "type": 0, "element": 0, "channels": 4, "resolution": 16, "encoding": 200,
      "signals": { "0": { "shape": "ramp", "start": 0, "step": 1 },
                   "1": { "shape": "ramp", "start": 30000, "step": 1 } } },
    { "type": 1, "element": 0, "channels": 2, "resolution": 16 },
    { "type": 1, "element": 1, "channels": 1, "resolution": 8, "clock": null,
      "capabilities": { "9": 0, "16": 0, "17": 0, "21": 0, "24": 0, "25": 0, "35": 0,
                        "40": 0, "51": 0, "91": 0, "99": 0, "124": 0 } },
    { "type": 2, "element": 0, "lines": 8,
      "signals": { "default": { "shape": "loopback", "board": "F0", "type": 3,
                                "element": 0, "channel": 0 } } },
    { "type": 3, "element": 0, "lines": 8 },
    { "type": 5, "element": 0 } ] } ]
})";

// Clocked runs as fast as their buffers allow: a finite output ends as soon as it has
// played, so a write that waits for the end of its output never waits for real time.
constexpr const char* kFastOutputBoard = R"({
  "speed": 0,
  "boards": [ { "name": "F0", "subsystems": [
    { "type": 1, "element": 0, "channels": 2, "resolution": 16 } ] } ]
})";

StepResult Code(int code) {
  StepResult result;
  result.code = code;
  return result;
}

StepResult Corrupted(int code, std::string detail) {
  StepResult result;
  result.code = code;
  result.intact = false;
  result.detail = std::move(detail);
  return result;
}

Step Action(std::string name, std::function<int(RunContext&)> call) {
  return {std::move(name), StepKind::kAction,
          [call](RunContext& context) { return Code(call(context)); }};
}

Step Close(int task) {
  return {"AxiCloseTask", StepKind::kClose,
          [task](RunContext& context) { return Code(AxiCloseTask(&context.tasks[task])); }};
}

Step CheckStatus(int task) {
  return {"AxiCheckStatus", StepKind::kReport,
          [task](RunContext& context) { return Code(AxiCheckStatus(&context.tasks[task])); }};
}

Step Create(int task, int type, int element) {
  return Action("AxiCreateTask(" + std::to_string(type) + ")", [=](RunContext& context) {
    return AxiCreateTask(&context.tasks[task], kBoard, type, element, AXI_INPUT_SINGLE_ENDED);
  });
}

// Moves the manual clock, then waits until the subsystem's handlers have run.
Step Advance(double seconds, int type) {
  return {"advance " + std::to_string(seconds) + " s", StepKind::kClock, [=](RunContext&) {
            if (vxSimAdvance(seconds) != 0) return Corrupted(-1, vxSimLastError());
            if (!DrainNotifications(kBoard, type, 0)) {
              return Corrupted(-1, "the notification handlers did not finish within 10 s");
            }
            return Code(0);
          }};
}

// ---- Analog input ----

// Reads `scans` scans of the two ramps at once (time-out 0: what is queued, no waiting).
// While nothing failed in the run, exactly the next `scans` scans must come.
Step ReadRamps(unsigned scans) {
  return {"AxiReadDblData2D(" + std::to_string(scans) + ")", StepKind::kReport,
          [scans](RunContext& context) {
            std::vector<double> data(2 * scans, -1.0);
            unsigned size = 2 * scans;
            unsigned samples = scans;
            unsigned channels = 2;
            const int code = AxiReadDblData2D(&size, data.data(), &context.tasks[0], &samples,
                                              &channels, 0.0, 0);
            // After a reported failure the host knows the acquisition is not what it set up.
            if (code != 0 || context.failed) return Code(code);
            if (samples != scans || channels != 2) {
              return Corrupted(0, "read " + std::to_string(samples) + " of " +
                                      std::to_string(scans) + " scans with success");
            }
            const uint64_t first = context.nextScan;
            for (unsigned s = 0; s < samples; ++s) {
              const double expected0 = static_cast<double>((first + s) % 65536);
              const double expected1 = static_cast<double>((30000 + first + s) % 65536);
              if (data[s] != expected0 || data[scans + s] != expected1) {
                return Corrupted(
                    0, "scan " + std::to_string(first + s) + " holds " + std::to_string(data[s]) +
                           "/" + std::to_string(data[scans + s]) + ", due " +
                           std::to_string(expected0) + "/" + std::to_string(expected1));
              }
            }
            context.nextScan = first + samples;
            return Code(0);
          }};
}

std::vector<Step> AnalogInputSetUp() {
  return {
      Create(0, AXI_SS_ANALOG_INPUT, 0),
      Action("AxiSelectChannels",
             [](RunContext& c) {
               int count = 0;
               return AxiSelectChannels(&count, &c.tasks[0], "0,1", 1, -10.0, 10.0);
             }),
      Action("AxiSelectRawFormat",
             [](RunContext& c) { return AxiSelectRawFormat(&c.tasks[0], 1); }),
  };
}

Step ContinuousTiming() {
  // 100 scans per buffer at 1 kHz, three buffers circulating.
  return Action("AxiSetTiming", [](RunContext& c) {
    double rate = 0.0;
    return AxiSetTiming(&rate, &c.tasks[0], 1, 100, 1000.0, 0, 3, 0);
  });
}

Scenario AnalogInputContinuous() {
  std::vector<Step> steps = AnalogInputSetUp();
  steps.push_back(ContinuousTiming());
  steps.push_back(
      Action("AxiSubsystemStart", [](RunContext& c) { return AxiSubsystemStart(&c.tasks[0]); }));
  steps.push_back(Advance(0.2, AXI_SS_ANALOG_INPUT));  // two buffers
  steps.push_back(ReadRamps(150));                     // the first and half of the second
  steps.push_back(CheckStatus(0));
  steps.push_back(Advance(0.2, AXI_SS_ANALOG_INPUT));  // two more, in recycled buffers
  steps.push_back(ReadRamps(250));
  steps.push_back(CheckStatus(0));
  // The buffer in process holds no sample yet, so the orderly stop ends the run at once.
  steps.push_back(Action("AxiSubsystemStop(orderly)",
                         [](RunContext& c) { return AxiSubsystemStop(&c.tasks[0], 1); }));
  steps.push_back(Advance(0.0, AXI_SS_ANALOG_INPUT));
  steps.push_back(CheckStatus(0));
  steps.push_back(Close(0));
  return {"AnalogInputContinuous", kManualBoard, steps};
}

Scenario TriggeredAnalogInput() {
  std::vector<Step> steps = AnalogInputSetUp();
  // A threshold start trigger: the level goes out on the board's threshold DAC. -9.9 V
  // is the DAC's code 1, -9.921875 V, which channel 0's ramp (20 / 65536 V a scan) reaches
  // at tick 256; the run's ramps begin there.
  steps.push_back(Action("AxiSetTrigger(threshold)",
                         [](RunContext& c) { return AxiSetTrigger(&c.tasks[0], 1, 0, -9.9); }));
  steps.push_back(Action("AxiSetReferenceTrigger(external)", [](RunContext& c) {
    return AxiSetReferenceTrigger(&c.tasks[0], 0, 0, 10, 0.0, 0);
  }));
  // Groups of 10 scans retriggered at 100 Hz on the 1 kHz clock follow each other without
  // a gap, so the ramps read below run on.
  steps.push_back(Action("AxiSetTriggeredScan", [](RunContext& c) {
    return AxiSetTriggeredScan(&c.tasks[0], 1, 0, 10, VX_TRIG_SOFTWARE, 100.0);
  }));
  steps.push_back(ContinuousTiming());
  steps.push_back(
      Action("AxiSubsystemStart", [](RunContext& c) { return AxiSubsystemStart(&c.tasks[0]); }));
  steps.push_back(Advance(0.2565, AXI_SS_ANALOG_INPUT));  // waiting for the trigger
  steps.push_back(Advance(0.1, AXI_SS_ANALOG_INPUT));
  steps.push_back(ReadRamps(100));
  steps.push_back(Action("AxiSubsystemStop(abort)",
                         [](RunContext& c) { return AxiSubsystemStop(&c.tasks[0], 0); }));
  steps.push_back(Advance(0.0, AXI_SS_ANALOG_INPUT));
  steps.push_back(CheckStatus(0));
  steps.push_back(Close(0));
  return {"TriggeredAnalogInput", kManualBoard, steps};
}

// ---- Analog output ----

// Raw codes of the two channels, `samples` each, channel-major; the last sample of the
// buffer is (base + samples - 1, base + 1000 + samples - 1).
std::vector<double> OutputCodes(unsigned samples, double base) {
  std::vector<double> codes(2 * samples);
  for (unsigned s = 0; s < samples; ++s) {
    codes[s] = base + s;
    codes[samples + s] = base + 1000 + s;
  }
  return codes;
}

// A 2D write of one buffer; while nothing failed, the queued-buffer count must be as due.
Step WriteBuffer(unsigned samples, double base, unsigned char start, int queuedDue) {
  return {"AxiWriteDblData2D(" + std::to_string(static_cast<int>(base)) + ")", StepKind::kReport,
          [=](RunContext& context) {
            const std::vector<double> codes = OutputCodes(samples, base);
            int queued = -1;
            const int code = AxiWriteDblData2D(2 * samples, &context.tasks[0], 0.0, codes.data(), 2,
                                               start, &queued);
            if (code != 0) return Code(code);
            context.outputCodes[0] = static_cast<long long>(base) + samples - 1;
            context.outputCodes[1] = static_cast<long long>(base) + 1000 + samples - 1;
            if (!context.failed && queued != queuedDue) {
              return Corrupted(0, "queued-buffer count " + std::to_string(queued) + ", due " +
                                      std::to_string(queuedDue));
            }
            return Code(0);
          }};
}

// The outputs hold the last sample of the last buffer written with success.
StepResult CheckOutputs(const RunContext& context) {
  for (int channel = 0; channel < 2; ++channel) {
    long long code = -1;
    vxSimLastOutput(kBoard, AXI_SS_ANALOG_OUTPUT, 0, channel, &code);
    if (!context.failed && code != context.outputCodes[channel]) {
      return Corrupted(0, "channel " + std::to_string(channel) + " holds " + std::to_string(code) +
                              ", due " + std::to_string(context.outputCodes[channel]));
    }
  }
  return Code(0);
}

std::vector<Step> AnalogOutputSetUp(unsigned bufferMode, unsigned samples) {
  return {
      Create(0, AXI_SS_ANALOG_OUTPUT, 0),
      Action("AxiSelectChannels",
             [](RunContext& c) {
               int count = 0;
               return AxiSelectChannels(&count, &c.tasks[0], "0:1", 1, -10.0, 10.0);
             }),
      Action("AxiSelectRawFormat",
             [](RunContext& c) { return AxiSelectRawFormat(&c.tasks[0], 1); }),
      Action("AxiSetTiming",
             [=](RunContext& c) {
               double rate = 0.0;
               return AxiSetTiming(&rate, &c.tasks[0], bufferMode, samples, 1000.0, 0, 0, 0);
             }),
  };
}

Scenario AnalogOutputContinuous() {
  std::vector<Step> steps = AnalogOutputSetUp(1, 10);
  steps.push_back(WriteBuffer(10, 100, 0, 1));           // queued for the start
  steps.push_back(WriteBuffer(10, 200, 1, 2));           // queued, and the output starts
  steps.push_back(Advance(0.01, AXI_SS_ANALOG_OUTPUT));  // the first buffer has played
  steps.push_back(WriteBuffer(10, 300, 0, 2));
  // The other two play; with no buffer left the run ends.
  Step end = Advance(0.02, AXI_SS_ANALOG_OUTPUT);
  end.run = [advance = end.run](RunContext& context) {
    StepResult result = advance(context);
    return result.code != 0 ? result : CheckOutputs(context);
  };
  steps.push_back(end);
  steps.push_back(CheckStatus(0));
  // The output's stop waits up to 10 s for the end of a run that never began; after a
  // failure the task is closed without it, as a host would.
  steps.push_back(Action("AxiSubsystemStop(abort)", [](RunContext& c) {
    return c.failed ? 0 : AxiSubsystemStop(&c.tasks[0], 0);
  }));
  steps.push_back(Close(0));
  return {"AnalogOutputContinuous", kManualBoard, steps};
}

// A task closed while its output runs: the close stops the run, whose end the driver
// reports to a notification window that is going away.
Scenario AnalogOutputClosedWhileRunning() {
  std::vector<Step> steps = AnalogOutputSetUp(1, 10);
  steps.push_back(WriteBuffer(10, 100, 1, 1));
  steps.push_back(Advance(0.005, AXI_SS_ANALOG_OUTPUT));
  steps.push_back(CheckStatus(0));
  steps.push_back(Close(0));
  return {"AnalogOutputClosedWhileRunning", kManualBoard, steps};
}

// A finite write with the start flag returns once its output has ended.
Step FiniteWrite(double base) {
  Step write = WriteBuffer(5, base, 1, 0);
  write.run = [inner = write.run](RunContext& context) {
    StepResult result = inner(context);
    return result.code != 0 || !result.intact ? result : CheckOutputs(context);
  };
  return write;
}

Scenario AnalogOutputFinite() {
  std::vector<Step> steps = AnalogOutputSetUp(0, 5);
  steps.push_back(FiniteWrite(100));
  steps.push_back(CheckStatus(0));
  steps.push_back(FiniteWrite(500));
  steps.push_back(CheckStatus(0));
  steps.push_back(Close(0));
  return {"AnalogOutputFinite", kFastOutputBoard, steps};
}

// ---- Digital and counter ----

Step WritePort(uint32_t value) {
  return Action("AxiWriteU32DataPt(" + std::to_string(value) + ")", [value](RunContext& c) {
    const unsigned word = value;
    const int code = AxiWriteU32DataPt(&c.tasks[0], 0.0, &word);
    if (code == 0) c.portWritten = value;
    return code;
  });
}

// The input reads the output back: it holds the value last written with success.
Step ReadPort() {
  return {"AxiReadDblDataPt", StepKind::kAction, [](RunContext& context) {
            double value = -1.0;
            const int code = AxiReadDblDataPt(&value, &context.tasks[1], 0.0);
            if (code == 0 && value != static_cast<double>(context.portWritten)) {
              return Corrupted(0, "read " + std::to_string(value) + ", written " +
                                      std::to_string(context.portWritten));
            }
            return Code(code);
          }};
}

Scenario Digital() {
  return {"Digital",
          kManualBoard,
          {Create(0, AXI_SS_DIGITAL_OUTPUT, 0), Create(1, AXI_SS_DIGITAL_INPUT, 0), WritePort(0x5A),
           ReadPort(), WritePort(0xA5), ReadPort(), Close(1), Close(0)}};
}

// A counter read; while nothing failed it must give `due`.
Step ReadCounter(double timeout, double due) {
  return {"AxiReadDblDataPt", StepKind::kAction, [=](RunContext& context) {
            double value = -1.0;
            const int code = AxiReadDblDataPt(&value, &context.tasks[0], timeout);
            if (code == 0 && !context.failed && value != due) {
              return Corrupted(0, "read " + std::to_string(value) + ", due " + std::to_string(due));
            }
            return Code(code);
          }};
}

Scenario Counter() {
  return {"Counter",
          kManualBoard,
          {Create(0, AXI_SS_COUNTER_TIMER, 0),
           Action("AxiSubsystemSetCtrCountMode",
                  [](RunContext& c) { return AxiSubsystemSetCtrCountMode(&c.tasks[0], 2); }),
           {"advance 0.5 s", StepKind::kClock, [](RunContext&) { return Code(vxSimAdvance(0.5)); }},
           ReadCounter(0.0, 500.0),
           Action("AxiSubsystemStop(orderly)",
                  [](RunContext& c) { return AxiSubsystemStop(&c.tasks[0], 1); }),
           // Clock edges: 20 MHz over 1000 edges per second is a period of 1 ms.
           Action("AxiSubsystemSetCtrPeriodMode",
                  [](RunContext& c) { return AxiSubsystemSetCtrPeriodMode(&c.tasks[0], 0); }),
           ReadCounter(1.0, 1.0),
           Action("AxiSubsystemStop(orderly)",
                  [](RunContext& c) { return AxiSubsystemStop(&c.tasks[0], 1); }),
           Close(0)}};
}

}  // namespace

const std::vector<Scenario>& AllScenarios() {
  static const std::vector<Scenario> scenarios = {
      AnalogInputContinuous(),
      AnalogOutputFinite(),
      AnalogOutputContinuous(),
      AnalogOutputClosedWhileRunning(),
      Digital(),
      Counter(),
      TriggeredAnalogInput(),
  };
  return scenarios;
}

}  // namespace axi::faults
