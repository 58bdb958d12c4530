// Fuzzes sequences of export calls: the input is read as a program of up to 64 operations
// on four task slots of one simulated board (create, close, channels, timing, start, stop,
// reads, writes, triggers, counter modes, status, waits, notifications, simultaneous
// start) and injected driver failures. Every result must be a result code, nothing may
// crash, and once every task is closed the driver must hold nothing, unless a failure was
// injected (a close ignores failures, so what it could not release may stay).
//
// Clocked runs move as fast as their buffers allow (speed 0), and every time-out is below
// one second (whole seconds count, so none waits), so no sequence waits for real time
// except the analog output's stop, which waits up to 10 s for a run that never began: the
// decoder leaves that call out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "axi/axi.h"
#include "fuzz_support.h"
#include "vxdaapi.h"
#include "vxsim.h"

namespace {

// The second analog output has no clock and answers 0 for capabilities such as software trigger,
// clocked operation and buffering, so the library's refusal paths run beside the working ones of
// the first output. The digital input loops back what the digital output is given. Counter element
// 2 has capability 101, which makes it a quadrature decoder.
constexpr const char* kBoard = R"({
  "speed": 0,
  "boards": [ { "name": "Z0", "model": "KR1108", "subsystems": [
    { "type": 0, "element": 0, "channels": 4, "resolution": 16,
      "signals": { "0": { "shape": "ramp", "start": 0, "step": 1 } } },
    { "type": 1, "element": 0, "channels": 2, "resolution": 16 },
    { "type": 1, "element": 1, "channels": 1, "resolution": 8, "clock": null,
      "capabilities": { "9": 0, "16": 0, "17": 0, "21": 0, "24": 0, "25": 0, "35": 0,
                        "40": 0, "51": 0, "91": 0, "99": 0, "124": 0 } },
    { "type": 2, "element": 0, "lines": 8,
      "signals": { "default": { "shape": "loopback", "board": "Z0", "type": 3,
                                "element": 0, "channel": 0 } } },
    { "type": 3, "element": 0, "lines": 8 },
    { "type": 5, "element": 0 },
    { "type": 5, "element": 1 },
    { "type": 5, "element": 2, "capabilities": { "101": 1 } } ] } ]
})";

// Mixes lists that fit the four input channels with reversed, repeated and spaced ones, and with
// texts that hold no number, a negative one or channels the board lacks. "0:3,3:0" names eight
// entries, more than the four channels a 2D read here ever asks for.
const char* const kChannelTexts[] = {"0", "0:1", "0,1", "1:0",   "0:3", "3,2,1,0", "0:1,0",
                                     "x", "",    "-1",  "0:300", "9",   "0:3,3:0", " 1 , 2 "};
// 0.1 and 1.0e7 lie at the extremes, and -1.0 must be refused because a sample rate has to be
// above 0.
const double kRates[] = {10.0, 1000.0, 100000.0, 1.0e7, 0.1, -1.0};
// 0.5 counts as zero whole seconds, so it does not wait, and -1.0 takes the invalid time-out path.
const double kTimeouts[] = {0.0, 0.5, -1.0};
const double kLevels[] = {0.0, 1.0, -5.0, 100.0};
// Names are matched to driver entry points by text. Adding, removing or reordering entries here or
// in the other tables changes what a saved input decodes to.
const char* const kFunctions[] = {"vxDaConfig",
                                  "vxDaStart",
                                  "vxDaStop",
                                  "vxDaAbort",
                                  "vxDaGetRunState",
                                  "vxDaGetBuffer",
                                  "vxDaPutBuffer",
                                  "vxDaFlushBuffers",
                                  "vxDaGetQueueSize",
                                  "vxMemAllocBuffer",
                                  "vxMemFreeBuffer",
                                  "vxMemGetBufferPtr",
                                  "vxMemGetValidSamples",
                                  "vxDaGetCapability",
                                  "vxDaSetChannelListEntry",
                                  "vxDaGetSingleValue",
                                  "vxDaPutSingleValue",
                                  "vxDaReadCounter",
                                  "vxDaGetDASS",
                                  "vxDaReleaseDASS",
                                  "vxDaSetClockFrequency",
                                  "vxDaGetClockFrequency",
                                  "vxDaSetNotificationWindow",
                                  "vxDaOpenBoard"};

// Taking the array by reference keeps its length in the type; a plain pointer does not compile
// here.
template <typename T, std::size_t N>
constexpr std::size_t Count(const T (&)[N]) {
  return N;
}

// Reads the input as a stream of choices, one byte at a time. The bytes are borrowed, so they must
// outlive the object.
class Program {
 public:
  Program(const uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
  bool Done() const { return m_At >= m_Size; }
  // Gives 0 once the input is used up, so an operation that starts on the last bytes still
  // completes, with zeros for its remaining choices.
  unsigned Next() { return m_At < m_Size ? m_Data[m_At++] : 0; }
  // The remainder keeps the index inside the table for any byte: with the six rates, byte 8 gives
  // index 2, which is 100000.0.
  template <typename T, std::size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Next() % N];
  }

 private:
  const uint8_t* m_Data;
  std::size_t m_Size;
  std::size_t m_At = 0;
};

// The handle outlives a close, so later operations on the slot also try a handle that is no longer
// valid. The type is -1 until a create is tried and again after a close operation.
struct Slot {
  int handle = 0;
  int type = -1;
};

// Accepts refusals as well as success, since most random calls do not suit the task; only a value
// outside the result-code range stops the fuzzer.
void Check(int code, const char* call) {
  FUZZ_CHECK(axi::fuzz::IsResultCode(code), "%s gave %d", call, code);
}

// Runs on whatever task the slot holds, so tasks of other kinds must answer with a code too. Gate
// selectors run from 0 to 3, one past the last named one.
void CounterOperation(Program& p, int* task) {
  double result = 0.0;
  switch (p.Next() % 10) {
    case 0:
      Check(AxiSubsystemSetCtrCountMode(task, static_cast<int>(p.Next() % 4)), "count mode");
      break;
    case 1:
      Check(AxiSubsystemSetCtrUpDownMode(task), "up/down mode");
      break;
    case 2:
      Check(AxiSubsystemSetCtrRateMode(&result, task, p.Pick(kRates), 50.0,
                                       static_cast<int>(p.Next() % 4)),
            "rate mode");
      break;
    case 3:
      Check(AxiSubsystemSetCtrOneShotMode(&result, task, 1.0 + p.Next() % 8,
                                          static_cast<int>(p.Next() % 4), p.Next() % 2),
            "one-shot mode");
      break;
    case 4:
      Check(AxiSubsystemSetCtrOneShotRepeatMode(&result, task, 2.0, static_cast<int>(p.Next() % 4),
                                                0),
            "repeated one-shot mode");
      break;
    case 5:
      // The edges run from 750 to 754, and 754 is one past the last defined edge; the continuous
      // mode below stays within the four defined ones.
      Check(AxiSubsystemSetCtrMeasureMode(task, 750 + p.Next() % 5, 750 + p.Next() % 5),
            "measure mode");
      break;
    case 6:
      Check(AxiSubsystemSetCtrFreqMode(task, static_cast<int>(p.Next() % 2)), "frequency mode");
      break;
    case 7:
      Check(AxiSubsystemSetCtrPeriodMode(task, static_cast<int>(p.Next() % 2)), "period mode");
      break;
    case 8:
      Check(AxiSubsystemSetCtrContMeasureMode(task, 750 + p.Next() % 4, 750 + p.Next() % 4),
            "continuous measure mode");
      break;
    default:
      Check(AxiSubsystemSetQuadEncoder(task, p.Next() % 3, p.Next() % 3,
                                       static_cast<unsigned char>(p.Next() % 2)),
            "quadrature encoder");
      break;
  }
}

// All four choices are taken before the kind of read is known, so a point read also uses up the
// bytes for sample count and noWait.
void Read(Program& p, int* task) {
  // Sized for the largest 2D request, four channels of 64 samples, which is 256 values.
  double values[4 * 64];
  unsigned short words[64];
  const unsigned samples = 1 + p.Next() % 64;
  const double timeout = p.Pick(kTimeouts);
  const unsigned char noWait = static_cast<unsigned char>(p.Next() % 2);
  switch (p.Next() % 4) {
    case 0: {
      // 0 to 4 channels, often not the number selected, which the library must refuse without
      // writing past the array.
      unsigned channels = p.Next() % 5;
      unsigned size = 4 * 64;
      unsigned perChannel = samples;
      Check(AxiReadDblData2D(&size, values, task, &perChannel, &channels, timeout, noWait),
            "2D read");
      // The count is both input and output: it may come back smaller or unchanged, but never
      // larger than what was asked for.
      FUZZ_CHECK(perChannel <= samples, "read %u of %u", perChannel, samples);
      break;
    }
    case 1: {
      int count = static_cast<int>(samples);
      Check(AxiReadU16Data1D(&count, words, task, timeout, noWait), "1D read");
      FUZZ_CHECK(count <= static_cast<int>(samples), "read %d of %u", count, samples);
      break;
    }
    case 2: {
      unsigned value = 0;
      Check(AxiReadU32DataPt(&value, task, timeout), "point read");
      break;
    }
    default:
      Check(AxiReadDblDataPt(&values[0], task, timeout), "point read");
      break;
  }
}

void Write(Program& p, int* task) {
  double values[2 * 64];
  // A repeating ramp over the selected range of -10 to 10: index 0 gives -10, index 20 gives 10
  // and index 21 starts again at -10.
  for (std::size_t i = 0; i < Count(values); ++i) values[i] = static_cast<double>(i % 21) - 10.0;
  const unsigned samples = 1 + p.Next() % 64;
  int queued = -1;
  switch (p.Next() % 3) {
    case 0: {
      const unsigned channels = 1 + p.Next() % 2;
      // At most 64 x 2 = 128 values, exactly the size of the array.
      Check(AxiWriteDblData2D(samples * channels, task, 0.0, values, channels,
                              static_cast<unsigned char>(p.Next() % 2), &queued),
            "2D write");
      break;
    }
    case 1:
      Check(AxiWriteDblData1D(samples, task, 0.0, values, &queued), "1D write");
      break;
    default: {
      const unsigned value = p.Next();
      Check(AxiWriteU32DataPt(task, 0.0, &value), "point write");
      break;
    }
  }
  // A refused write may leave the initial -1 in place, so only values below it break the rule.
  FUZZ_CHECK(queued >= -1, "queued-buffer count %d", queued);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  axi::fuzz::AttachLibraryOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Loaded again for each input, so that a run does not depend on the boards of the one before. A
  // refusal here means the description above is wrong, not the input.
  FUZZ_CHECK(vxSimLoadConfig(kBoard) == 0, "board refused: %s", vxSimLastError());
  Program p(data, size);
  Slot slots[4];
  bool injected = false;
  for (int op = 0; op < 64 && !p.Done(); ++op) {
    // An operation takes at least two bytes, slot then kind: bytes 5 and 21 select slot 1 and
    // operation 1, a close.
    Slot& slot = slots[p.Next() % 4];
    int* task = &slot.handle;
    switch (p.Next() % 20) {
      case 0: {
        // One row per subsystem type. Bytes 1 and 3 give type 1 and element 1, the output without
        // a clock.
        static const int kElements[6][2] = {{0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 1}, {0, 1}};
        const int type = static_cast<int>(p.Next() % 6);
        const int element = kElements[type][p.Next() % 2];
        if (slot.type >= 0) AxiCloseTask(task);
        Check(AxiCreateTask(task, "Z0", type, element, 100 + static_cast<int>(p.Next() % 2)),
              "create");
        // Set even when the create failed, so a later close may get a stale handle; those closes
        // ignore the result.
        slot.type = type;
        break;
      }
      case 1:
        Check(AxiCloseTask(task), "close");
        slot.type = -1;
        break;
      case 2: {
        int count = 0;
        Check(AxiSelectChannels(&count, task, p.Pick(kChannelTexts), static_cast<int>(p.Next() % 9),
                                -10.0, 10.0),
              "select channels");
        break;
      }
      case 3:
        Check(AxiSelectRawFormat(task, static_cast<unsigned char>(p.Next() % 2)), "raw format");
        break;
      case 4: {
        double rate = 0.0;
        const unsigned mode = p.Next() % 3;
        const unsigned samples = 1 + p.Next() % 64;
        const double requested = p.Pick(kRates);
        const int clock = static_cast<int>(p.Next() % 3);
        const int buffers = static_cast<int>(p.Next() % 5);
        Check(AxiSetTiming(&rate, task, mode, samples, requested, clock, buffers, p.Next() % 3),
              "timing");
        break;
      }
      case 5:
        Check(AxiSubsystemStart(task), "start");
        break;
      case 6:
        // When the stop is skipped its flag byte is not consumed, and the next operation begins
        // with it.
        if (slot.type != AXI_SS_ANALOG_OUTPUT) {
          Check(AxiSubsystemStop(task, static_cast<unsigned char>(p.Next() % 2)), "stop");
        }
        break;
      case 7:
      case 8:
        Read(p, task);
        break;
      case 9:
      case 10:
        Write(p, task);
        break;
      case 11:
        Check(AxiCheckStatus(task), "status");
        break;
      case 12:
        // Must stay between 0 and 1: this call gives up at the first look for such a value, but
        // waits without limit for 0.
        Check(AxiSubsystemWaitUntilDone(task, 0.5), "wait until done");
        break;
      case 13:
        Check(AxiSetTrigger(task, static_cast<int>(p.Next() % 4), static_cast<int>(p.Next() % 3),
                            p.Pick(kLevels)),
              "trigger");
        break;
      case 14:
        Check(AxiSetReferenceTrigger(task, static_cast<int>(p.Next() % 3), 0, p.Next() % 20,
                                     p.Pick(kLevels), static_cast<int>(p.Next() % 2)),
              "reference trigger");
        break;
      case 15:
        CounterOperation(p, task);
        break;
      case 16:
        vxSimFailCall(p.Pick(kFunctions), 1 + static_cast<int>(p.Next() % 40), p.Next() % 8, 1);
        // Stays set for the rest of the input, whether or not the armed failure is ever reached.
        injected = true;
        break;
      case 17:
        vxSimPostMessage("Z0", static_cast<int>(p.Next() % 2), 0, 1124 + p.Next() % 15);
        break;
      case 18: {
        int handles[4];
        // The call needs the handles side by side in one array. The count of 1 to 4 stays inside
        // it, and a slot never used contributes its initial 0.
        for (int i = 0; i < 4; ++i) handles[i] = slots[i].handle;
        Check(AxiSimultaneousStart(handles, 1 + p.Next() % 4), "simultaneous start");
        break;
      }
      default: {
        // A variable, because the call writes the gain the board really set back into it.
        double gain = 1.0 + p.Next() % 9;
        Check(AxiSubsystemSetChannelGain(task, static_cast<int>(p.Next() % 2), &gain),
              "channel gain");
        Check(AxiSubsystemConfig(task), "config");
        break;
      }
    }
  }
  // Has to come before the count of live objects below. Two slots may have named the same
  // subsystem, where the later create already closed the earlier task, so a failed close is
  // expected here.
  for (Slot& slot : slots) {
    if (slot.type >= 0) AxiCloseTask(&slot.handle);
  }
  if (!injected) {
    unsigned boards = 0, subsystems = 0, buffers = 0, lists = 0;
    vxSimLiveObjects(&boards, &subsystems, &buffers, &lists);
    FUZZ_CHECK(boards + subsystems + buffers + lists == 0, "left open: %u %u %u %u", boards,
               subsystems, buffers, lists);
  }
  return 0;
}
