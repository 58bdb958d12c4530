#include "record_options.h"

#include "strict_numbers.h"

namespace axitool {

void AddRecordOptions(CLI::App* command, RecordSettings& settings, const std::string& what) {
  const std::string of = what.empty() ? "" : " for " + what;
  command->add_option("-o,--output", settings.output,
                      "Output file" + of +
                          ": .csv, .h5 or .f64 (default: CSV to standard output); an existing "
                          "file is refused unless --overwrite is given");
  command
      ->add_option("--format", settings.format,
                   "Output format (default: from the file name); f64: the scans as "
                   "little-endian doubles, to a file or standard output")
      ->check(CLI::IsMember({"csv", "hdf5", "f64"}));
  command->add_flag("--overwrite", settings.overwrite, "Replace output files that exist");
  AddRealOption(command, "--flush", settings.flushSeconds,
                "Seconds between flushes to the disk: a crash loses at most the samples since "
                "the last one",
                AboveUpTo(0.0, 3600.0, "s"));
  AddRealOption(command, "--split", settings.splitSeconds,
                "Start a new numbered file (NAME-0001.EXT, ...) every SECONDS of data",
                Above(0.0, "s"), ShowDefault::kNo);
}

}  // namespace axitool
