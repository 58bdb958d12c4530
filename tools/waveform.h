// The values `axi generate` plays: a periodic shape, a DC level, or the columns of a CSV
// file (one column per channel, volts, an optional header row).
#ifndef AXI_TOOL_WAVEFORM_H
#define AXI_TOOL_WAVEFORM_H

#include <cstdint>
#include <string>
#include <vector>

namespace axitool {

class Waveform {
 public:
  static Waveform Shape(const std::string& shape, double amplitude, double offset,
                        double frequency);
  static Waveform FromCsv(const std::string& path, unsigned channels);

  // Volts of `channel` for sample `index` at `rate`; a file repeats from its start.
  double Value(unsigned channel, uint64_t index, double rate) const;
  // Samples a file holds (0 for shapes, which never end).
  uint64_t Length() const { return fileColumns_.empty() ? 0 : fileColumns_.front().size(); }
  double Lowest() const { return lowest_; }
  double Highest() const { return highest_; }

 private:
  std::string shape_;
  double amplitude_ = 0.0, offset_ = 0.0, frequency_ = 0.0;
  std::vector<std::vector<double>> fileColumns_;
  double lowest_ = 0.0, highest_ = 0.0;
};

const std::vector<std::string>& ShapeNames();  // sine, square, triangle, dc, file

}  // namespace axitool

#endif
