/*
 * Produces output voltages sample by sample, from a formula or from CSV columns held in memory.
 * Shape and FromCsv are the two ways to fill a Waveform, and both record its lowest and highest
 * value. Value depends only on its arguments and the stored settings, so samples can be asked for
 * in any order.
 */
#include "waveform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "number_format.h"
#include "tool_error.h"

namespace axitool {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clears the previous row first; after a false return, values may hold the cells read before the
// bad one.
bool ParseRow(const std::string& line, std::vector<double>& values) {
  values.clear();
  std::stringstream items(line);
  std::string item;
  while (std::getline(items, item, ',')) {
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    while (end != nullptr && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
    // strtod stops at the first character it cannot use and accepts "nan" and "inf", so "3.3V" is
    // refused by the leftover text and the others by isfinite.
    if (end == item.c_str() || end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
    values.push_back(v);
  }
  return !values.empty();
}

}  // namespace

const std::vector<std::string>& ShapeNames() {
  static const std::vector<std::string> names = {"sine", "square", "triangle", "dc", "file"};
  return names;
}

Waveform Waveform::Shape(const std::string& shape, double amplitude, double offset,
                         double frequency) {
  // A level has no period, so dc skips the check; the negated test refuses NaN.
  if (shape != "dc" && !(frequency > 0.0)) {
    ThrowUsage("--frequency " + Number(frequency) + ": a " + shape +
               " needs a frequency above 0 Hz");
  }
  if (amplitude < 0.0) ThrowUsage("--amplitude " + Number(amplitude) + ": must be 0 V or more");
  Waveform w;
  w.shape_ = shape;
  // Zero amplitude makes the lowest and highest value of dc both equal the offset.
  w.amplitude_ = shape == "dc" ? 0.0 : amplitude;
  w.offset_ = offset;
  w.frequency_ = frequency;
  w.lowest_ = offset - w.amplitude_;
  w.highest_ = offset + w.amplitude_;
  return w;
}

Waveform Waveform::FromCsv(const std::string& path, unsigned channels) {
  std::ifstream file(path);
  if (!file) ThrowUsage("cannot read --file " + path + ": " + std::strerror(errno));
  Waveform w;
  w.shape_ = "file";
  w.fileColumns_.assign(channels, {});
  std::string line;
  std::vector<double> values;
  unsigned long lineNumber = 0;
  bool first = true;
  while (std::getline(file, line)) {
    ++lineNumber;
    if (line.empty() || line == "\r") continue;
    if (!ParseRow(line, values)) {
      // One unreadable row is allowed, and only as the first row that is not blank.
      if (first) {  // a header row
        first = false;
        continue;
      }
      ThrowUsage("--file " + path + " line " + std::to_string(lineNumber) +
                 ": not a row of numbers (volts, one column per channel)");
    }
    first = false;
    // Holding every row to the channel count keeps all columns the same length.
    if (values.size() != channels) {
      ThrowUsage("--file " + path + " line " + std::to_string(lineNumber) + ": " +
                 std::to_string(values.size()) + " columns for " + std::to_string(channels) +
                 " channel(s)");
    }
    for (unsigned c = 0; c < channels; ++c) {
      const double v = values[c];
      // The first value sets both limits; starting from 0 would report a lowest value of 0 for a
      // file of 2 to 3 V.
      if (w.fileColumns_.front().empty() && c == 0) w.lowest_ = w.highest_ = v;
      w.lowest_ = std::min(w.lowest_, v);
      w.highest_ = std::max(w.highest_, v);
      w.fileColumns_[c].push_back(v);
    }
  }
  if (w.fileColumns_.empty() || w.fileColumns_.front().empty()) {
    ThrowUsage("--file " + path + " holds no samples");
  }
  return w;
}

double Waveform::Value(unsigned channel, uint64_t index, double rate) const {
  if (!fileColumns_.empty()) {
    const std::vector<double>& column = fileColumns_[channel];
    // With 3 rows, index 7 gives 7 % 3 = 1, the second row.
    return column[static_cast<std::size_t>(index % column.size())];
  }
  if (shape_ == "dc") return offset_;
  // Phase within the period, from the sample index so long runs keep their precision.
  const double periodSamples = rate / frequency_;
  // At 1000 Hz, a 50 Hz shape has 20 samples per period, so index 25 leaves 5 and the phase is
  // 0.25, the sine's peak. The period need not be a whole number of samples.
  const double phase = std::fmod(static_cast<double>(index), periodSamples) / periodSamples;
  if (shape_ == "sine") return offset_ + amplitude_ * std::sin(2.0 * kPi * phase);
  if (shape_ == "square") return offset_ + (phase < 0.5 ? amplitude_ : -amplitude_);
  // Triangle: rises from the offset, peaks at a quarter period, like the sine.
  double t = phase < 0.25 ? phase * 4.0 : (phase < 0.75 ? 2.0 - phase * 4.0 : phase * 4.0 - 4.0);
  // The three pieces meet at their ends: t is 1 at phase 0.25, 0 at 0.5, -1 at 0.75, and back to 0
  // at 1.
  return offset_ + amplitude_ * t;
}

}  // namespace axitool
