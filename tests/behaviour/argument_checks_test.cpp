// The checks each export makes before it looks its task up, in their order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "axi/axi.h"
#include "fixture.h"
#include "unit/export_calls.h"

namespace axi::testing_support {
namespace {

// Calls the exports with bad arguments and compares the returned code with the one expected. The
// tables lean on a handle that was never issued, so a call whose arguments all pass ends at the
// task lookup with 1021, and another code shows which check stopped it earlier. Where a row has
// two bad arguments, the expected code tells which check comes first. The rows are Case entries
// handed to Run, and their lambdas work on buffers that the fixture shares between the rows of a
// test. A separate test puts null, never issued and closed handles through a list of exports.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class ArgumentChecksTest : public SimulatedBoardTest {};

// The three kinds of bad handle must give the same code, so a caller cannot tell a closed task
// from one that never existed.
TEST_F(ArgumentChecksTest, EveryExportThatLooksATaskUpRefusesANullNeverIssuedOrClosedHandle) {
  // The close has to succeed before the loop starts, since otherwise the last check in it would
  // run the exports on a live task.
  int closed = Create(AXI_SS_DIGITAL_OUTPUT, 0);
  ASSERT_EQ(AxiCloseTask(&closed), AXI_OK);
  // An export added to TaskExportCalls is covered here without a change to this test; its name
  // goes into the failure text.
  for (const ExportCall& call : TaskExportCalls()) {
    EXPECT_EQ(call.call(nullptr), AXI_E_INVALID_TASK) << call.name << ": null";
    // The exports take the handle by pointer, so each value is passed as the address of the loop's
    // own copy.
    for (int never : {0, -1, 12345, 268435455, 805306367, 805306368}) {
      EXPECT_EQ(call.call(&never), AXI_E_INVALID_TASK) << call.name << ": " << never;
    }
    EXPECT_EQ(call.call(&closed), AXI_E_INVALID_TASK) << call.name << ": closed";
  }
  // This export takes an array and a count instead of one handle pointer, so it is called on its
  // own, with a list of one closed handle.
  const int handles[] = {closed};
  EXPECT_EQ(AxiSimultaneousStart(handles, 1), AXI_E_INVALID_TASK);
}

// One row of a table. The call is stored, not made, when the table is built, so nothing runs until
// Run reaches the row.
struct Case {
  const char* what;
  // The lambdas capture the test's locals by reference, which holds because Run finishes before
  // those locals go out of scope.
  std::function<int()> call;
  // A plain int rather than an AXI code, because some rows expect 0 or a value returned by the
  // driver.
  int expected;
};

// Holds valid, zeroed arguments so that a row needs to spoil just the ones it is about.
class OrderedChecksTest : public ArgumentChecksTest {
 protected:
  // Runs the rows in table order. EXPECT rather than ASSERT lets the rows after a failed one still
  // run, and the text in what identifies the row.
  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  }
  int unknown = 12345;  // never issued: a call that passes its checks answers 1021
  // 64 elements match the largest size the read rows claim for this buffer (tiny), so the claimed
  // size is true even in the row with the wrapping product.
  double d[64] = {};
  unsigned u[64] = {};
  unsigned short w[64] = {};
  // Stands in for the count outputs: the queued-buffer count of the writes, the channel count and
  // the board count.
  int i[4] = {};
  unsigned char f[8] = {};
  char text[4][AXI_TEXT_SIZE] = {};
};

// The rows fix this order for reads: null handle 1021, time-out 1040, null counts 1041, null data
// 1042, then a size too small 1049. For example, a time-out of -0.5 together with a null value
// must give 1040, and null data with a size of 0 must give 1042.
TEST_F(OrderedChecksTest, Reads) {
  int* h = &unknown;
  int count = 4;
  // 4 samples x 2 channels need exactly 8 values, so size is the smallest that passes.
  unsigned size = 8, samples = 4, channels = 2;
  // small is one short of those 8. big x big is 65536 x 65536 = 2^32, which is 0 in 32 bits and
  // would seem to fit into tiny; the 1049 expected there needs a wider product. zero serves as
  // both size and counts, and 0 values fit into 0.
  unsigned small = 7, big = 65536, tiny = 64, zero = 0;
  // A comparison such as NaN < 0 is false, so a plain test for a negative time-out would let NaN
  // through; its row demands 1040 like the negative ones. A time-out of 0 is valid.
  Run({
      {"Pt: null handle first", [&] { return AxiReadDblDataPt(nullptr, nullptr, -1.0); }, 1021},
      {"Pt: negative time-out beats null value", [&] { return AxiReadDblDataPt(nullptr, h, -0.5); },
       1040},
      {"Pt: a time-out that is not a number", [&] { return AxiReadDblDataPt(d, h, kNaN); }, 1040},
      {"Pt: null value", [&] { return AxiReadDblDataPt(nullptr, h, 0.0); }, 1042},
      {"Pt: U32 null value", [&] { return AxiReadU32DataPt(nullptr, h, 0.0); }, 1042},
      {"Pt: U16 null value", [&] { return AxiReadU16DataPt(nullptr, h, 0.0); }, 1042},
      {"Pt: time-out 0 passes", [&] { return AxiReadU16DataPt(w, h, 0.0); }, 1021},
      {"1D: time-out first", [&] { return AxiReadDblData1D(nullptr, nullptr, h, -1.0, 0); }, 1040},
      {"1D: null count beats null data",
       [&] { return AxiReadDblData1D(nullptr, nullptr, h, 0.0, 0); }, 1041},
      {"1D: null data", [&] { return AxiReadU32Data1D(&count, nullptr, h, 0.0, 0); }, 1042},
      {"2D: time-out first",
       [&] { return AxiReadDblData2D(nullptr, nullptr, h, nullptr, nullptr, -1.0, 0); }, 1040},
      {"2D: null samples", [&] { return AxiReadDblData2D(&size, d, h, nullptr, &channels, 0, 0); },
       1041},
      {"2D: null channels", [&] { return AxiReadDblData2D(&size, d, h, &samples, nullptr, 0, 0); },
       1041},
      {"2D: null size", [&] { return AxiReadDblData2D(nullptr, d, h, &samples, &channels, 0, 0); },
       1041},
      {"2D: null data beats a small size",
       [&] { return AxiReadDblData2D(&zero, nullptr, h, &samples, &channels, 0, 0); }, 1042},
      {"2D: one below samples x channels",
       [&] { return AxiReadDblData2D(&small, d, h, &samples, &channels, 0, 0); }, 1049},
      {"2D: U32 one below",
       [&] { return AxiReadU32Data2D(&small, u, h, &samples, &channels, 0, 0); }, 1049},
      {"2D: U16 one below",
       [&] { return AxiReadU16Data2D(&small, w, h, &samples, &channels, 0, 0); }, 1049},
      {"2D: equal passes", [&] { return AxiReadDblData2D(&size, d, h, &samples, &channels, 0, 0); },
       1021},
      {"2D: a product that wraps in 32 bits is still too big",
       [&] { return AxiReadDblData2D(&tiny, d, h, &big, &big, 0, 0); }, 1049},
      {"2D: nothing asked for", [&] { return AxiReadDblData2D(&zero, d, h, &zero, &zero, 0, 0); },
       1021},
  });
}

// The order for 2D writes is handle, time-out and null data first, then the early return of 0 for
// an empty write, and after it the queued-buffer count. An empty write with a null count therefore
// returns 0, while 4 values with a null count give 1041.
TEST_F(OrderedChecksTest, Writes) {
  int* h = &unknown;
  // The never issued handle proves the early return: had the task been looked up, an empty write
  // would give 1021 instead of 0. Zero channels must be caught before the total is divided by
  // them. 10 values leave a remainder of 1 over 3 channels and give 1043, the same code as null
  // data; 9 divide evenly and go on to the lookup.
  Run({
      {"Pt: time-out beats null value", [&] { return AxiWriteDblDataPt(h, -1.0, nullptr); }, 1040},
      {"Pt: null value", [&] { return AxiWriteDblDataPt(h, 0.0, nullptr); }, 1043},
      {"Pt: U32 null value", [&] { return AxiWriteU32DataPt(h, 0.0, nullptr); }, 1043},
      {"Pt: U16 null value", [&] { return AxiWriteU16DataPt(h, 0.0, nullptr); }, 1043},
      {"1D: time-out first", [&] { return AxiWriteDblData1D(4, h, -1.0, nullptr, nullptr); }, 1040},
      {"1D: null data", [&] { return AxiWriteDblData1D(4, h, 0.0, nullptr, nullptr); }, 1043},
      {"1D: null queued-buffer count", [&] { return AxiWriteU16Data1D(4, h, 0.0, w, nullptr); },
       1041},
      {"2D: total 0 returns 0 without a lookup",
       [&] { return AxiWriteDblData2D(0, h, 0.0, d, 2, 0, i); }, 0},
      {"2D: channels 0 returns 0 without a lookup",
       [&] { return AxiWriteDblData2D(4, h, 0.0, d, 0, 0, i); }, 0},
      {"2D: total 0 with a null queued-buffer count",
       [&] { return AxiWriteDblData2D(0, h, 0.0, d, 2, 0, nullptr); }, 0},
      {"2D: total 0 still needs a handle pointer",
       [&] { return AxiWriteDblData2D(0, nullptr, 0.0, d, 2, 0, i); }, 1021},
      {"2D: total 0 still needs a good time-out",
       [&] { return AxiWriteDblData2D(0, h, -1.0, d, 2, 0, i); }, 1040},
      {"2D: total 0 still needs data",
       [&] { return AxiWriteDblData2D(0, h, 0.0, nullptr, 2, 0, i); }, 1043},
      {"2D: 10 values in 3 channels", [&] { return AxiWriteDblData2D(10, h, 0.0, d, 3, 0, i); },
       1043},
      {"2D: U32 10 values in 3 channels", [&] { return AxiWriteU32Data2D(10, h, 0.0, u, 3, 0, i); },
       1043},
      {"2D: U16 9 values in 3 channels pass",
       [&] { return AxiWriteU16Data2D(9, h, 0.0, w, 3, 0, i); }, 1021},
      {"2D: null queued-buffer count",
       [&] { return AxiWriteDblData2D(4, h, 0.0, d, 2, 0, nullptr); }, 1041},
  });
}

// Settings that can be both set and read back need their pointers even when the set flag is 0,
// because the current value is written through them.
TEST_F(OrderedChecksTest, ConfigurationTriggeringClockAndProperties) {
  int* h = &unknown;
  // One pointer serves for all the flag outputs, since each is tested for null separately and
  // these calls end before a task is found.
  unsigned char* p = f;
  // For timing, the rate is judged before the output pointer, so rate 0 with a null actual rate
  // gives 1039, not 1041. In the longer argument lists the null is placed at different positions,
  // including the first and last flag, so that a pointer left out of the check shows up.
  Run({
      {"timing: null handle first",
       [&] { return AxiSetTiming(nullptr, nullptr, 0, 1, 0.0, 0, 1, 0); }, 1021},
      {"timing: rate 0 beats null actual rate",
       [&] { return AxiSetTiming(nullptr, h, 0, 1, 0.0, 0, 1, 0); }, 1039},
      {"timing: negative rate", [&] { return AxiSetTiming(d, h, 0, 1, -5.0, 0, 1, 0); }, 1039},
      {"timing: rate not a number", [&] { return AxiSetTiming(d, h, 0, 1, kNaN, 0, 1, 0); }, 1039},
      {"timing: null actual rate", [&] { return AxiSetTiming(nullptr, h, 0, 1, 1.0, 0, 1, 0); },
       1041},
      {"timing: passes", [&] { return AxiSetTiming(d, h, 0, 1, 1.0, 0, 1, 0); }, 1021},
      {"channels: null count", [&] { return AxiSelectChannels(nullptr, h, "0", 1, -10, 10); },
       1041},
      {"channels: null string", [&] { return AxiSelectChannels(i, h, nullptr, 1, -10, 10); }, 1041},
      {"gain: null gain", [&] { return AxiSubsystemSetChannelGain(h, 0, nullptr); }, 1041},
      {"trigger settings: set with a null code",
       [&] { return AxiTriggerSettings(h, nullptr, u, 1, 0); }, 1041},
      {"trigger settings: set second with null",
       [&] { return AxiTriggerSettings(h, u, nullptr, 0, 1); }, 1041},
      {"trigger settings: null even when not set (written back)",
       [&] { return AxiTriggerSettings(h, nullptr, nullptr, 0, 0); }, 1041},
      {"trigger settings: passes", [&] { return AxiTriggerSettings(h, u, u + 1, 0, 0); }, 1021},
      {"trigger properties: the last flag null",
       [&] { return AxiTriggerProperties(h, p, p, p, p, p, p, p, nullptr); }, 1041},
      {"trigger properties: the first flag null",
       [&] { return AxiTriggerProperties(h, nullptr, p, p, p, p, p, p, p); }, 1041},
      {"clock settings: set frequency with null",
       [&] { return AxiClockSettings(h, nullptr, u, p, 1, 0, 0); }, 1041},
      {"clock settings: null divider when not set",
       [&] { return AxiClockSettings(h, d, nullptr, p, 0, 0, 0); }, 1041},
      {"clock settings: null source flag",
       [&] { return AxiClockSettings(h, d, u, nullptr, 0, 0, 1); }, 1041},
      {"clock settings: passes", [&] { return AxiClockSettings(h, d, u, p, 1, 1, 1); }, 1021},
      {"clock properties: a null double",
       [&] { return AxiClockProperties(h, d, d, nullptr, d, d, p, p, p); }, 1041},
      {"clock properties: a null flag",
       [&] { return AxiClockProperties(h, d, d, d, d, d, p, p, nullptr); }, 1041},
      {"channel-list properties: null count",
       [&] { return AxiChannelListProperties(h, i, nullptr); }, 1041},
      {"subsystem properties: null count",
       [&] { return AxiSubsystemProperties(h, 2, nullptr, 0, d, d); }, 1041},
      {"subsystem properties: null second",
       [&] { return AxiSubsystemProperties(h, 2, i, 0, d, nullptr); }, 1041},
  });
}

TEST_F(OrderedChecksTest, CountersBoardQueriesTedsAndTaskLists) {
  int* h = &unknown;
  TedsBasicInfo basic{};
  TedsStrainInfo strain{};
  TedsBridgeSensorInfo bridge{};
  VxTedsStrainRecord strainRecord{};
  VxTedsBridgeRecord bridgeRecord{};
  // Asked of the driver directly instead of written as numbers, so the direct TEDS rows expect
  // whatever the driver answers for the same input. Both are needed before the table is built,
  // because expected is copied into the row.
  const int strainDecoded = vxDaDecodeTedsStrain(0, &strainRecord);
  const int bridgeDecoded = vxDaDecodeTedsBridgeSensor(0, &bridgeRecord);
  // Two buffers are enough for the four texts, as each of those rows fails on its null pointer.
  char* t0 = text[0];
  char* t1 = text[1];
  // Holds one never issued handle. With a count of 0 the list is refused with 1055 before its
  // content matters; with a count of 1 the handle itself is refused with 1021.
  const int none[] = {unknown};
  // The last argument of the TEDS calls chooses the path: 1 goes through the task, so a null
  // handle gives 1021, and 0 ignores the handle, whether null or never issued. The record pointers
  // are required on both paths. A board name buffer may be null for index 0 but not for index 1.
  Run({
      {"one-shot: null result", [&] { return AxiSubsystemSetCtrOneShotMode(nullptr, h, 50, 0, 0); },
       1041},
      {"one-shot repeat: null result",
       [&] { return AxiSubsystemSetCtrOneShotRepeatMode(nullptr, h, 50, 0, 0); }, 1041},
      {"rate: null result", [&] { return AxiSubsystemSetCtrRateMode(nullptr, h, 10, 50, 0); },
       1041},
      {"rate: null handle first",
       [&] { return AxiSubsystemSetCtrRateMode(nullptr, nullptr, 10, 50, 0); }, 1021},
      {"board properties: second text null",
       [&] { return AxiBoardProperties(h, nullptr, t0, t1, t1); }, 1041},
      {"board properties: name null", [&] { return AxiBoardProperties(h, t0, nullptr, t1, t1); },
       1041},
      {"board properties: model null", [&] { return AxiBoardProperties(h, t0, t1, nullptr, t1); },
       1041},
      {"board properties: text null", [&] { return AxiBoardProperties(h, t0, t1, t1, nullptr); },
       1041},
      {"serial number: null", [&] { return AxiBoardSerialNumber(h, nullptr); }, 1041},
      {"board names: null count", [&] { return AxiGetBoardNames(nullptr, 0, t0); }, 1041},
      {"board names: an index with a null name", [&] { return AxiGetBoardNames(i, 1, nullptr); },
       1041},
      {"board names: a count without a name buffer",
       [&] { return AxiGetBoardNames(i, 0, nullptr); }, 0},
      {"TEDS through a task: null handle",
       [&] { return AxiGetTedsStrainInfo(nullptr, &basic, &strain, 0, 0, 1); }, 1021},
      {"TEDS through a task: null basic record",
       [&] { return AxiGetTedsStrainInfo(h, nullptr, &strain, 0, 0, 1); }, 1041},
      {"TEDS through a task: null bridge record",
       [&] { return AxiGetTedsBridgeSensorInfo(h, &basic, nullptr, 0, 0, 1); }, 1041},
      {"TEDS direct: no task looked up",
       [&] { return AxiGetTedsStrainInfo(nullptr, &basic, &strain, 0, 0, 0); }, strainDecoded},
      {"TEDS direct: bridge, no task looked up",
       [&] { return AxiGetTedsBridgeSensorInfo(h, &basic, &bridge, 0, 0, 0); }, bridgeDecoded},
      {"TEDS direct: null record",
       [&] { return AxiGetTedsStrainInfo(nullptr, &basic, nullptr, 0, 0, 0); }, 1041},
      {"task list: none", [&] { return AxiSimultaneousStart(none, 0); }, 1055},
      {"task list: no array", [&] { return AxiSimultaneousStart(nullptr, 2); }, 1055},
      {"task list: a handle never issued", [&] { return AxiSimultaneousStart(none, 1); }, 1021},
      {"create: null handle pointer", [&] { return AxiCreateTask(nullptr, "SIM0", 2, 0, 0); },
       1041},
  });
}

}  // namespace
}  // namespace axi::testing_support
