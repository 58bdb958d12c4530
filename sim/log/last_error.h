// The text behind vxSimLastError: the last control failure, or the last driver call
// that failed with the reason it failed.
#ifndef VXSIM_LAST_ERROR_H
#define VXSIM_LAST_ERROR_H

#include <string>

namespace vxsim {

// Records why the driver call in progress on this thread fails and returns `code`, so
// a check reads `return Fail(VXE_BAD_CHANNEL, "...")`.
int Fail(int code, const std::string& reason);

// The call frames (driver and control calls): forget an earlier reason, and publish
// `name: reason` when the call failed (the code's text when no reason was given).
void BeginCallReason();
void PublishCallFailure(const char* name, int code);

// A copy owned by the calling thread, valid until its next call of LastErrorText.
const char* LastErrorText();

}  // namespace vxsim

#endif
