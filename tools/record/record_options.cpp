/*
 * Binds the recording flags to a RecordSettings and fills in the output path and format
 * separately.
 */
#include "record_options.h"

#include "strict_numbers.h"

namespace axitool {

// CLI11 writes into `settings` while parsing, so it must outlive the command.
void AddRecordOptions(CLI::App* command, RecordSettings& settings) {
  command->add_flag("--overwrite", settings.overwrite, "Replace output files that exist");
  AddRealOption(command, "--flush", settings.flushSeconds,
                "Seconds between flushes to the disk: a crash loses at most the samples since "
                "the last one",
                AboveUpTo(0.0, 3600.0, "s"));
  // Zero is not accepted here; leaving the option out keeps the default 0, meaning one file.
  AddRealOption(command, "--split", settings.splitSeconds,
                "Start a new numbered file (NAME-0001.EXT, ...) every SECONDS of data",
                Above(0.0, "s"), ShowDefault::kNo);
}

RecordSettings WithOutput(RecordSettings settings, const std::string& output,
                          const std::string& format) {
  settings.output = output;
  settings.format = format;
  return settings;
}

}  // namespace axitool
