// The recording options every recording command offers: -o, --format, --overwrite,
// --flush and --split.
#ifndef AXI_TOOL_RECORD_RECORD_OPTIONS_H
#define AXI_TOOL_RECORD_RECORD_OPTIONS_H

#include <CLI/CLI.hpp>

#include "recorder.h"

namespace axitool {

// `what`: what is recorded, for the help lines ("the samples", "what --record acquires").
void AddRecordOptions(CLI::App* command, RecordSettings& settings, const std::string& what = "");

}  // namespace axitool

#endif
