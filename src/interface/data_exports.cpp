// Reads and writes: single values, one- and two-dimensional arrays of each element type.
// The three element types of a shape share one frame and one traced argument list.
#include <cstdint>

#include "axi/axi.h"
#include "interface/export_frame.h"
#include "task/task.h"

namespace axi {
namespace {

// A time-out below 0 is refused, and so is one that is not a number at all.
bool BadTimeout(double timeout) {
  // The negated form matters: an ordered comparison with NaN is false, so `timeout < 0.0` would
  // let NaN through, while this test refuses it. 0.0 passes, and so do -0.0, which compares equal
  // to 0.0, and positive infinity.
  return !(timeout >= 0.0);
}

// T is deduced from both the value pointer and the member pointer, and the two must agree: pairing
// an unsigned value with the unsigned short reader does not compile.
template <typename T>
int ReadPoint(const char* name, const char* entryText, T* value, int* taskHandle, double timeout,
              int (AxTask::*read)(T*, double)) {
  return TracedTaskExport(
      name,
      [&](ExportArgs& args) { args.Out("value", value).Handle(taskHandle).In("timeout", timeout); },
      entryText, taskHandle,
      [&] {
        // The time-out is judged first, so timeout -1 with a null value returns
        // AXI_E_INVALID_TIMEOUT. Moving a check changes which code the host sees.
        return ArgumentChecks()
            .Refuse(BadTimeout(timeout), AXI_E_INVALID_TIMEOUT)
            .Refuse(value == nullptr, AXI_E_INVALID_READ_BUFFER);
      },
      [&](AxTask& task) { return (task.*read)(value, timeout); });
}

// count serves twice: *count is copied into the call as the size going in, and the same pointer is
// the last argument, for the method to write back. The read through count sits in the operation,
// which runs only after the checks have refused null.
template <typename T>
int Read1D(const char* name, const char* entryText, int* count, T* data, int* taskHandle,
           double timeout, unsigned char noWait,
           int (AxTask::*read)(T*, int, double, unsigned char, int*)) {
  return TracedTaskExport(
      name,
      [&](ExportArgs& args) {
        // As an InOut item, *count appears on the return line whatever the result code, unlike an
        // Out item, which needs code 0. The data buffer shows only as an address, on entry.
        args.InOut("count", count)
            .Address("data", data)
            .Handle(taskHandle)
            .In("timeout", timeout)
            .In("noWait", noWait);
      },
      entryText, taskHandle,
      [&] {
        return ArgumentChecks()
            .Refuse(BadTimeout(timeout), AXI_E_INVALID_TIMEOUT)
            .Refuse(count == nullptr, AXI_E_INVALID_RESULT_POINTER)
            .Refuse(data == nullptr, AXI_E_INVALID_READ_BUFFER);
      },
      [&](AxTask& task) { return (task.*read)(data, *count, timeout, noWait, count); });
}

// The host gives the shape in *samplesPerChannel and *channelCount, and the same two pointers are
// passed on for the method to write. The method does not receive arraySize, so the check here is
// what ties the shape to the buffer.
template <typename T>
int Read2D(const char* name, const char* entryText, unsigned* arraySize, T* data, int* taskHandle,
           unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
           unsigned char noWait,
           int (AxTask::*read)(T*, unsigned, unsigned, double, unsigned char, unsigned*,
                               unsigned*)) {
  return TracedTaskExport(
      name,
      [&](ExportArgs& args) {
        args.InOut("arraySize", arraySize)
            .Address("data", data)
            .Handle(taskHandle)
            .InOut("samplesPerChannel", samplesPerChannel)
            .InOut("channelCount", channelCount)
            .In("timeout", timeout)
            .In("noWait", noWait);
      },
      entryText, taskHandle,
      [&] {
        // The size test is last, and a RefuseWhen, because it reads through three pointers; a
        // plain Refuse would evaluate its condition even after a null was found. For 1000 samples
        // on 4 channels, *arraySize 4000 passes and 3999 gives AXI_E_READ_BUFFER_TOO_SMALL. For
        // 65536 by 65536 a 32-bit product would be 0; here it is 4294967296, more than a 32-bit
        // *arraySize can hold, so it is refused.
        return ArgumentChecks()
            .Refuse(BadTimeout(timeout), AXI_E_INVALID_TIMEOUT)
            .Refuse(AnyNull(samplesPerChannel, channelCount, arraySize),
                    AXI_E_INVALID_RESULT_POINTER)
            .Refuse(data == nullptr, AXI_E_INVALID_READ_BUFFER)
            .RefuseWhen(
                [&] {
                  // In 64 bits: a product that wraps in 32 must not pass as a small one.
                  return uint64_t{*arraySize} < uint64_t{*samplesPerChannel} * *channelCount;
                },
                AXI_E_READ_BUFFER_TOO_SMALL);
      },
      [&](AxTask& task) {
        // The values go in as samples then channels, but the pointers follow as channels then
        // samples. Both pointers are unsigned*, so the compiler would accept them swapped and the
        // host would get the two counts exchanged.
        return (task.*read)(data, *samplesPerChannel, *channelCount, timeout, noWait, channelCount,
                            samplesPerChannel);
      });
}

// The value is read through the host's pointer only after the checks and the task lookup, and then
// handed to the method by value.
template <typename T>
int WritePoint(const char* name, const char* entryText, int* taskHandle, double timeout,
               const T* value, int (AxTask::*write)(double, T)) {
  return TracedTaskExport(
      name,
      [&](ExportArgs& args) {
        // The last argument, false, keeps the value off the return line, since the call does not
        // write it. A null value shows as value=null, as the entry trace runs before the checks.
        args.Handle(taskHandle).In("timeout", timeout).InOut("value", value, false);
      },
      entryText, taskHandle,
      [&] {
        return ArgumentChecks()
            .Refuse(BadTimeout(timeout), AXI_E_INVALID_TIMEOUT)
            .Refuse(value == nullptr, AXI_E_INVALID_WRITE_BUFFER);
      },
      [&](AxTask& task) { return (task.*write)(timeout, *value); });
}

// count is not tested here: a count of 0 still needs non-null pointers and a task that can be
// found, and goes on to the method. Write2D differs by ending an empty write early with AXI_OK.
template <typename T>
int Write1D(const char* name, const char* entryText, unsigned count, int* taskHandle,
            double timeout, const T* data, int* queuedBuffers,
            int (AxTask::*write)(double, const T*, unsigned, int*)) {
  return TracedTaskExport(
      name,
      [&](ExportArgs& args) {
        args.In("count", count)
            .Handle(taskHandle)
            .In("timeout", timeout)
            .Address("data", data)
            .Out("queuedBuffers", queuedBuffers);
      },
      entryText, taskHandle,
      [&] {
        return ArgumentChecks()
            .Refuse(BadTimeout(timeout), AXI_E_INVALID_TIMEOUT)
            .Refuse(data == nullptr, AXI_E_INVALID_WRITE_BUFFER)
            .Refuse(queuedBuffers == nullptr, AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) { return (task.*write)(timeout, data, count, queuedBuffers); });
}

template <typename T>
int Write2D(const char* name, const char* entryText, unsigned totalCount, int* taskHandle,
            double timeout, const T* data, unsigned channelCount, unsigned char start,
            int* queuedBuffers,
            int (AxTask::*write)(double, const T*, unsigned, unsigned, unsigned char, int*)) {
  return TracedTaskExport(
      name,
      [&](ExportArgs& args) {
        args.In("totalCount", totalCount)
            .Handle(taskHandle)
            .In("timeout", timeout)
            .Address("data", data)
            .In("channelCount", channelCount)
            .In("start", start)
            .Out("queuedBuffers", queuedBuffers);
      },
      entryText, taskHandle,
      [&] {
        // A bad time-out or null data is refused even when there is nothing to write, but an empty
        // write then returns AXI_OK without a look at queuedBuffers or a task lookup. The zero
        // test must precede the remainder test, and that one must be a RefuseWhen: its lambda is
        // skipped once the call is decided, so channelCount 0 does not divide. 10 values over 4
        // channels leave remainder 2 and are refused; 12 over 4 go on.
        return ArgumentChecks()
            .Refuse(BadTimeout(timeout), AXI_E_INVALID_TIMEOUT)
            .Refuse(data == nullptr, AXI_E_INVALID_WRITE_BUFFER)
            .SucceedWhen(totalCount == 0 || channelCount == 0)  // nothing to write
            .RefuseWhen([&] { return totalCount % channelCount != 0; }, AXI_E_INVALID_WRITE_BUFFER)
            .Refuse(queuedBuffers == nullptr, AXI_E_INVALID_RESULT_POINTER);
      },
      [&](AxTask& task) {
        // The method takes a count for one channel, so 12 values over 4 channels are passed as 4
        // and 3. The division is exact because the checks refused a remainder, and channelCount
        // cannot be 0 here.
        return (task.*write)(timeout, data, channelCount, totalCount / channelCount, start,
                             queuedBuffers);
      });
}

}  // namespace
}  // namespace axi

using axi::AxTask;

int AxiReadDblDataPt(double* value, int* taskHandle, double timeout) {
  return axi::ReadPoint("AxiReadDblDataPt", "Entering AxiReadDblDataPt()", value, taskHandle,
                        timeout, &AxTask::ReadDblDataPt);
}
int AxiReadU32DataPt(unsigned* value, int* taskHandle, double timeout) {
  return axi::ReadPoint("AxiReadU32DataPt", "Entering AxiReadU32DataPt()", value, taskHandle,
                        timeout, &AxTask::ReadU32DataPt);
}
// The trace has an Append overload for unsigned short, so the value read prints as a number on
// return.
int AxiReadU16DataPt(unsigned short* value, int* taskHandle, double timeout) {
  return axi::ReadPoint("AxiReadU16DataPt", "Entering AxiReadU16DataPt()", value, taskHandle,
                        timeout, &AxTask::ReadU16DataPt);
}

int AxiReadDblData1D(int* count, double* data, int* taskHandle, double timeout,
                     unsigned char noWait) {
  return axi::Read1D("AxiReadDblData1D", "Entering AxiReadDblData1D()", count, data, taskHandle,
                     timeout, noWait, &AxTask::ReadDblData1D);
}
int AxiReadU32Data1D(int* count, unsigned* data, int* taskHandle, double timeout,
                     unsigned char noWait) {
  return axi::Read1D("AxiReadU32Data1D", "Entering AxiReadU32Data1D()", count, data, taskHandle,
                     timeout, noWait, &AxTask::ReadU32Data1D);
}
int AxiReadU16Data1D(int* count, unsigned short* data, int* taskHandle, double timeout,
                     unsigned char noWait) {
  return axi::Read1D("AxiReadU16Data1D", "Entering AxiReadU16Data1D()", count, data, taskHandle,
                     timeout, noWait, &AxTask::ReadU16Data1D);
}

// The host must set *arraySize, *samplesPerChannel and *channelCount before the call; the size
// check reads all three.
int AxiReadDblData2D(unsigned* arraySize, double* data, int* taskHandle,
                     unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                     unsigned char noWait) {
  return axi::Read2D("AxiReadDblData2D", "Entering AxiReadDblData2D()", arraySize, data, taskHandle,
                     samplesPerChannel, channelCount, timeout, noWait, &AxTask::ReadDblData2D);
}
int AxiReadU32Data2D(unsigned* arraySize, unsigned* data, int* taskHandle,
                     unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                     unsigned char noWait) {
  return axi::Read2D("AxiReadU32Data2D", "Entering AxiReadU32Data2D()", arraySize, data, taskHandle,
                     samplesPerChannel, channelCount, timeout, noWait, &AxTask::ReadU32Data2D);
}
int AxiReadU16Data2D(unsigned* arraySize, unsigned short* data, int* taskHandle,
                     unsigned* samplesPerChannel, unsigned* channelCount, double timeout,
                     unsigned char noWait) {
  return axi::Read2D("AxiReadU16Data2D", "Entering AxiReadU16Data2D()", arraySize, data, taskHandle,
                     samplesPerChannel, channelCount, timeout, noWait, &AxTask::ReadU16Data2D);
}

// Takes a pointer although a single value is written; a null one is refused with
// AXI_E_INVALID_WRITE_BUFFER.
int AxiWriteDblDataPt(int* taskHandle, double timeout, const double* value) {
  return axi::WritePoint("AxiWriteDblDataPt", "Entering AxiWriteDblDataPt()", taskHandle, timeout,
                         value, &AxTask::WriteDblDataPt);
}
int AxiWriteU32DataPt(int* taskHandle, double timeout, const unsigned* value) {
  return axi::WritePoint("AxiWriteU32DataPt", "Entering AxiWriteU32DataPt()", taskHandle, timeout,
                         value, &AxTask::WriteU32DataPt);
}
int AxiWriteU16DataPt(int* taskHandle, double timeout, const unsigned short* value) {
  return axi::WritePoint("AxiWriteU16DataPt", "Entering AxiWriteU16DataPt()", taskHandle, timeout,
                         value, &AxTask::WriteU16DataPt);
}

int AxiWriteDblData1D(unsigned count, int* taskHandle, double timeout, const double* data,
                      int* queuedBuffers) {
  return axi::Write1D("AxiWriteDblData1D", "Entering AxiWriteDblData1D()", count, taskHandle,
                      timeout, data, queuedBuffers, &AxTask::WriteDblData1D);
}
int AxiWriteU32Data1D(unsigned count, int* taskHandle, double timeout, const unsigned* data,
                      int* queuedBuffers) {
  return axi::Write1D("AxiWriteU32Data1D", "Entering AxiWriteU32Data1D()", count, taskHandle,
                      timeout, data, queuedBuffers, &AxTask::WriteU32Data1D);
}
int AxiWriteU16Data1D(unsigned count, int* taskHandle, double timeout, const unsigned short* data,
                      int* queuedBuffers) {
  return axi::Write1D("AxiWriteU16Data1D", "Entering AxiWriteU16Data1D()", count, taskHandle,
                      timeout, data, queuedBuffers, &AxTask::WriteU16Data1D);
}

// totalCount covers the channels together, not one channel, and must be a multiple of
// channelCount.
int AxiWriteDblData2D(unsigned totalCount, int* taskHandle, double timeout, const double* data,
                      unsigned channelCount, unsigned char start, int* queuedBuffers) {
  return axi::Write2D("AxiWriteDblData2D", "Entering AxiWriteDblData2D()", totalCount, taskHandle,
                      timeout, data, channelCount, start, queuedBuffers, &AxTask::WriteDblData2D);
}
int AxiWriteU32Data2D(unsigned totalCount, int* taskHandle, double timeout, const unsigned* data,
                      unsigned channelCount, unsigned char start, int* queuedBuffers) {
  return axi::Write2D("AxiWriteU32Data2D", "Entering AxiWriteU32Data2D()", totalCount, taskHandle,
                      timeout, data, channelCount, start, queuedBuffers, &AxTask::WriteU32Data2D);
}
int AxiWriteU16Data2D(unsigned totalCount, int* taskHandle, double timeout,
                      const unsigned short* data, unsigned channelCount, unsigned char start,
                      int* queuedBuffers) {
  return axi::Write2D("AxiWriteU16Data2D", "Entering AxiWriteU16Data2D()", totalCount, taskHandle,
                      timeout, data, channelCount, start, queuedBuffers, &AxTask::WriteU16Data2D);
}
