// The recording options every recording command offers besides -o, --format and --plot
// (AddOutputOptions): --overwrite, --flush and --split.
#ifndef AXI_TOOL_RECORD_RECORD_OPTIONS_H
#define AXI_TOOL_RECORD_RECORD_OPTIONS_H

#include <CLI/CLI.hpp>

#include "recorder.h"

namespace axitool {

void AddRecordOptions(CLI::App* command, RecordSettings& settings);

// The settings with the -o and --format the command line gave.
RecordSettings WithOutput(RecordSettings settings, const std::string& output,
                          const std::string& format);

}  // namespace axitool

#endif
