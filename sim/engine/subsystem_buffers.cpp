// The driver's three buffer queues of a subsystem. A buffer in a queue belongs to the
// driver until vxDaGetBuffer hands it back from the done queue.
#include <string>

#include "description/type_defaults.h"
#include "engine/subsystem.h"
#include "log/last_error.h"

namespace vxsim {

int Subsystem::PutBuffer(Buffer& buffer) {
  if (!Has(VX_CAP_BUFFERING)) return Fail(VXE_NOT_SUPPORTED, "this subsystem has no buffers");
  if (buffer.holder != nullptr) {
    return Fail(VXE_BUFFER_NOT_OWNED, "the buffer is already queued to the driver");
  }
  const std::size_t held = ready.size() + inProcess.size() + done.size() + held_.size();
  if (held >= static_cast<std::size_t>(desc_.bufferLimit)) {
    return Fail(VXE_NO_MEMORY, "the subsystem already holds its limit of " +
                                   std::to_string(desc_.bufferLimit) + " buffers");
  }
  if (buffer.bytesPerSample != BytesPerSample()) {
    return Fail(VXE_INVALID_ARGUMENT,
                "the subsystem's samples are " + std::to_string(BytesPerSample()) +
                    " bytes wide, the buffer's " + std::to_string(buffer.bytesPerSample));
  }
  // An input buffer is filled from its start; an output buffer plays its valid samples.
  if (IsInput(desc_.type)) buffer.valid = 0;
  buffer.holder = this;
  ready.push_back(&buffer);
  return VX_OK;
}

int Subsystem::GetBuffer(uint64_t* handle) {
  if (handle == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the buffer handle");
  if (done.empty()) {
    *handle = 0;  // nothing finished: no buffer comes back, which is not an error
    return VX_OK;
  }
  Buffer* buffer = done.front();
  done.pop_front();
  buffer->holder = nullptr;
  *handle = buffer->handle;
  return VX_OK;
}

void Subsystem::FinishBuffer(Buffer* buffer, std::vector<unsigned>& messages) {
  (stalls_ > 0 ? held_ : done).push_back(buffer);
  messages.push_back(VX_MSG_BUFFER_DONE);
}

void Subsystem::Unstall(std::vector<unsigned>& messages) {
  if (stalls_ == 0 || --stalls_ > 0) return;
  done.insert(done.end(), held_.begin(), held_.end());
  held_.clear();
  messages.insert(messages.end(), heldMessages_.begin(), heldMessages_.end());
  heldMessages_.clear();
}

bool Subsystem::HoldWhileStalled(const std::vector<unsigned>& messages) {
  if (stalls_ == 0) return false;
  heldMessages_.insert(heldMessages_.end(), messages.begin(), messages.end());
  return true;
}

void Subsystem::MoveAllToDone() {
  for (Buffer* b : held_) done.push_back(b);
  held_.clear();
  for (Buffer* b : inProcess) done.push_back(b);
  for (Buffer* b : ready) done.push_back(b);
  inProcess.clear();
  ready.clear();
}

int Subsystem::FlushBuffers() {
  if (running_) return Fail(VXE_BUSY, "stop the subsystem before flushing its buffers");
  MoveAllToDone();
  return VX_OK;
}

int Subsystem::GetQueueSize(int queue, int* size) const {
  if (size == nullptr) return Fail(VXE_INVALID_ARGUMENT, "no place for the size");
  const std::deque<Buffer*>* q = nullptr;
  switch (queue) {
    case VX_QUEUE_READY:
      q = &ready;
      break;
    case VX_QUEUE_DONE:
      q = &done;
      break;
    case VX_QUEUE_INPROCESS:
      q = &inProcess;
      break;
    default:
      return Fail(VXE_INVALID_ARGUMENT, "the queue must be 1100, 1101 or 1102");
  }
  *size = static_cast<int>(q->size() + (q == &inProcess ? held_.size() : 0));
  return VX_OK;
}

void Subsystem::ReturnBuffersToHost() {
  for (auto* queue : {&ready, &done, &inProcess, &held_}) {
    for (Buffer* b : *queue) b->holder = nullptr;
    queue->clear();
  }
  heldMessages_.clear();
}

}  // namespace vxsim
