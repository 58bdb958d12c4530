// The one exception type inside the library: it carries exactly one result code.
#pragma once

namespace axi {

class AxException {
 public:
  explicit AxException(int code) : m_Code(code) {}
  int Code() const { return m_Code; }

 private:
  int m_Code;
};

// Driver-failure rule inside subsystem operations (which run under the task guard):
// a non-zero driver result is traced "VX error" and thrown unchanged.
void ThrowOnVxError(int driverResult);

// Driver-failure rule outside the guard: traces "VX error = <code>" and returns the code.
int TraceVxError(int driverResult);

}  // namespace axi
