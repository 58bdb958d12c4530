// CSV recording: one header row, then one row per scan. The header names the time column
// with the file's start time and rate ("time (s) from 2024-05-01T12:34:56.789000Z at
// 1000 Hz") and each channel with its unit ("ai0 (V)"), so any CSV reader parses it and
// the time of every row is known exactly. Rows reach the file block by block; after a
// failed write the file is cut back to its last complete row.
#ifndef AXI_TOOL_RECORD_CSV_WRITER_H
#define AXI_TOOL_RECORD_CSV_WRITER_H

#include <string>

#include "sample_block.h"

namespace axitool {

// "time (s) from START at RATE Hz".
std::string CsvTimeHeader(const RunInfo& run);

// Decimals of the time column: nanoseconds, or finer when a sample period is shorter
// than a thousand of them.
int CsvTimeDecimals(double rate);

}  // namespace axitool

#endif
