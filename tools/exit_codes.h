// Exit codes of the axi tool, by class, so scripts can tell a mistyped command from a
// board that refused or a run that failed part way.
#ifndef AXI_TOOL_EXIT_CODES_H
#define AXI_TOOL_EXIT_CODES_H

namespace axitool {

enum class ExitClass {
  kOk = 0,
  kUsage = 2,         // the command line asks for something the tool or the board does not offer
  kDevice = 3,        // no such board or subsystem, the description failed, the board refused
  kRunTime = 4,       // the run started and then failed (time-out, overflow, a write failed)
  kInterrupted = 130  // Ctrl-C ended a finite run before all its samples were read
};

inline int ExitCode(ExitClass kind) {
  return static_cast<int>(kind);
}

// The text `axi --help` ends with.
inline const char* ExitCodeHelp() {
  return "Exit codes: 0 success; 2 usage (bad option, or a value the board does not offer); "
         "3 device (no such board or subsystem, the board description failed to load, the "
         "board refused a setting); 4 run-time (time-out, overflow or a failed write during a "
         "run); 130 a finite run ended early by Ctrl-C (a continuous run ended by Ctrl-C exits "
         "0). Errors are one line on stderr with the library's code and text.";
}

}  // namespace axitool

#endif
