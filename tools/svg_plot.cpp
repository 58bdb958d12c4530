/*
 * Draws a whole run as one SVG picture while holding only a bounded summary of it in memory. Begin
 * sets up a row of bins for each channel, and Write folds each sample into the minimum and maximum
 * of its bin. When the bins run out, Merge joins neighbours and doubles the scans each one covers,
 * so a longer run gets coarser bins instead of more. End works out the axes, builds the SVG text
 * in memory and writes the file in one go. It relies on Begin having stored the run's rate, range
 * and channel names.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "number_format.h"
#include "strict_numbers.h"
#include "tool_error.h"

namespace axitool {

namespace {

constexpr std::size_t kMaxBins = 2000;  // twice the plot's width in pixels
constexpr double kWidth = 1000.0, kHeight = 400.0;
// The margins leave a plot area of 780 by 310; the wide one on the right holds the legend.
constexpr double kLeft = 70.0, kRight = 150.0, kTop = 40.0, kBottom = 50.0;
// Sixteen colours told apart on white; channels past them repeat the colours with dashes.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b",
                                "#e377c2", "#7f7f7f", "#bcbd22", "#17becf", "#000080", "#800000",
                                "#00a080", "#808000", "#ff00ff", "#000000"};
constexpr std::size_t kColourCount = sizeof kColours / sizeof kColours[0];
const char* const kDashes[] = {"", "6 3", "2 2", "8 3 2 3"};
constexpr std::size_t kDashCount = sizeof kDashes / sizeof kDashes[0];
const char* const kGridColour = "#e4e4e4";

// The stroke of channel `c`: its colour, and a dash pattern once the colours are used up.
std::string Stroke(std::size_t c) {
  std::string stroke = std::string("stroke=\"") + kColours[c % kColourCount] + "\"";
  // Channel 16 takes the first colour again, now with dashes "6 3". With 16 colours and 4
  // patterns, strokes repeat from channel 64 on.
  const char* dashes = kDashes[(c / kColourCount) % kDashCount];
  if (*dashes != '\0') stroke += std::string(" stroke-dasharray=\"") + dashes + "\"";
  return stroke;
}

// "voltage (V)": the quantity the axis shows, with its unit.
std::string AxisLabel(const std::string& units) {
  // The unit texts must match those of SensorUnits; one without an entry is labelled "value
  // (unit)".
  static const char* const kQuantities[][2] = {{"V", "voltage"},      {"A", "current"},
                                               {"m/m", "strain"},     {"degC", "temperature"},
                                               {"ohm", "resistance"}, {"units", "load"}};
  for (const auto& q : kQuantities) {
    if (units == q[0]) return std::string(q[1]) + " (" + units + ")";
  }
  return units.empty() ? std::string("value") : "value (" + units + ")";
}

// Makes board and channel names fit for both text and attributes. Apostrophes pass unchanged, so
// an attribute holding such text must be in double quotes.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Round tick steps (1, 2 or 5 times a power of ten) giving about `count` ticks.
double TickStep(double span, int count) {
  // An empty or NaN span would break the logarithm below, so it gets a step of 1.
  if (!(span > 0.0)) return 1.0;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // For a span of 10 and 8 ticks, raw is 1.25 and power 1, so 2 is the first step large enough. A
  // raw of 7 goes up to 10.
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10.0 * power;
}

std::string Coordinate(double value) {
  std::string text;
  AppendFixed(text, value, 1);
  return text;
}

}  // namespace

void CheckPlotPath(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a directory, so "run.svg/plot" counts as having no
  // extension.
  std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                              ? ""
                              : path.substr(dot);
  // Lower-casing lets "PLOT.SVG" through. The cast is needed because tolower is undefined for
  // negative char values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".svg") {
    ThrowUsage("--plot " + Shown(path) + ": the plot is an SVG drawing; name the file .svg");
  }
}

// The path was checked with the command's other outputs before the run; the file is
// written only at the end, so a refused or failed run leaves an existing file alone.
SvgPlot::SvgPlot(const std::string& path) : path_(path) {
  CheckPlotPath(path);
}

void SvgPlot::Begin(const RunInfo& run) {
  // Copied because End needs the description long after this call.
  run_ = run;
  // One row per channel of the run; Write indexes it by the block's channel position, so a block
  // must not have more channels than this. The scan counters are not reset here, so one object
  // serves one run.
  bins_.assign(run.channels.size(), {});
}

void SvgPlot::Write(const SampleBlock& block) {
  for (unsigned s = 0; s < block.scans; ++s) {
    // Counted from the start of the run, not of the block, so bins continue across block borders.
    const uint64_t scan = block.firstScan + s;
    std::size_t index = static_cast<std::size_t>(scan / scansPerBin_);
    // When scans arrive in order without gaps, index is exactly 2000 here, and one merge is
    // enough: at 1 scan per bin, scan 2000 moves to bin 1000.
    if (index >= kMaxBins) {
      Merge();
      index = static_cast<std::size_t>(scan / scansPerBin_);
    }
    for (unsigned c = 0; c < block.channels; ++c) {
      std::vector<Bin>& bins = bins_[c];
      if (bins.size() <= index) bins.resize(index + 1);
      Bin& bin = bins[index];
      const double v = block.Value(c, s);
      // The first sample sets both ends; comparing it with a bin's initial values instead could
      // draw a level that was never measured.
      if (!bin.used) {
        bin.min = bin.max = v;
        bin.used = true;
      } else {
        bin.min = std::min(bin.min, v);
        bin.max = std::max(bin.max, v);
      }
    }
  }
  scans_ = std::max(scans_, block.firstScan + block.scans);
}

void SvgPlot::Merge() {
  for (std::vector<Bin>& bins : bins_) {
    // Bins 2i and 2i + 1 become bin i. Rounding up keeps an odd last bin: five bins become three,
    // the third taken from the fifth alone.
    std::vector<Bin> merged((bins.size() + 1) / 2);
    for (std::size_t i = 0; i < bins.size(); ++i) {
      Bin& target = merged[i / 2];
      const Bin& source = bins[i];
      if (!source.used) continue;
      if (!target.used) {
        target = source;
      } else {
        target.min = std::min(target.min, source.min);
        target.max = std::max(target.max, source.max);
      }
    }
    bins.swap(merged);
  }
  // The factor is shared by all channels, so it may change only after every row has been folded.
  // Old bin 6 at 1 scan each becomes bin 3 at 2, and both start at scan 6.
  scansPerBin_ *= 2;
}

void SvgPlot::FitToData(double& low, double& high) const {
  bool any = false;
  for (const std::vector<Bin>& bins : bins_) {
    for (const Bin& bin : bins) {
      if (!bin.used) continue;
      // The first used bin replaces whatever the caller passed in, and later ones widen it.
      low = any ? std::min(low, bin.min) : bin.min;
      high = any ? std::max(high, bin.max) : bin.max;
      any = true;
    }
  }
  // Without any data the caller's limits stay as they were.
  if (!any) return;
  // Data from 0 to 10 get an axis from -0.5 to 10.5. A constant value has no span, so 10% of its
  // size is used, 20 giving 18 to 22, with a small minimum for 0. High therefore ends up above
  // low, which the division in End's y mapping needs.
  const double margin = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.1, 1e-9);
  low -= margin;
  high += margin;
}

void SvgPlot::End() {
  const double plotWidth = kWidth - kLeft - kRight;
  const double plotHeight = kHeight - kTop - kBottom;
  // The time of the last sample, counted from the first: 1001 scans at 1000 Hz span 1 s. With one
  // scan or none it is one sample period, so that x does not divide by zero.
  const double duration = scans_ > 1 ? (scans_ - 1) / run_.rate : 1.0 / run_.rate;
  // The gain narrows the range that can be measured: -10 to 10 V at gain 4 gives an axis from -2.5
  // to 2.5 V.
  double vMin = run_.rangeMin / run_.gain, vMax = run_.rangeMax / run_.gain;
  if (run_.units != "V") FitToData(vMin, vMax);  // a sensor's quantity is not in the range
  const auto x = [&](double t) { return kLeft + t / duration * plotWidth; };
  // SVG's y grows downwards, so vMax lands on the top edge at 40 and vMin on the bottom edge at
  // 350.
  const auto y = [&](double v) { return kTop + (vMax - v) / (vMax - vMin) * plotHeight; };

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) + "\" height=\"" +
         Number(kHeight) + "\" viewBox=\"0 0 " + Number(kWidth) + " " + Number(kHeight) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  const std::string title = run_.board + (run_.model.empty() ? "" : " (" + run_.model + ")") + " " +
                            run_.subsystem + ", " + Number(run_.rate) + " Hz" +
                            (run_.startTime.empty() ? "" : ", " + run_.startTime);
  svg += "<title>" + Escaped(title) +
         "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text class=\"title\" x=\"" + Coordinate(kLeft + plotWidth / 2) + "\" y=\"" +
         Coordinate(kTop - 16) + "\" text-anchor=\"middle\" font-size=\"14\">" + Escaped(title) +
         "</text>\n";
  // Tick positions: round steps, and the last time too unless a round tick lies close to it.
  const double tStep = TickStep(duration, 8);
  std::vector<double> times;
  // The small tolerance keeps a tick that repeated addition has pushed just past the end.
  for (double t = 0.0; t <= duration * (1 + 1e-9); t += tStep) times.push_back(t);
  // With a step of 0.2, a run of 0.999 s has its last round tick at 0.8 and gains one at 0.999. A
  // run of 0.85 s has its tick at 0.8 moved to 0.85, so the two labels do not overlap.
  if (times.empty() || duration - times.back() > 0.5 * tStep) {
    times.push_back(duration);
  } else {
    times.back() = duration;  // within half a step: that tick shows the last time instead
  }
  const double vStep = TickStep(vMax - vMin, 8);
  std::vector<double> levels;
  // Starts at the first multiple of the step inside the axis. For -10 to 10 the step is 5, giving
  // -10, -5, 0, 5 and 10. The fixed 1e-12 provides the tolerance when vMax is 0 and the relative
  // one vanishes.
  for (double v = std::ceil(vMin / vStep) * vStep; v <= vMax * (1 + 1e-9) + 1e-12; v += vStep) {
    // Repeated addition can leave a tiny remainder where zero is meant; this makes the label read
    // 0.
    levels.push_back(std::abs(v) < 1e-12 ? 0.0 : v);
  }
  // A light grid under everything else.
  svg += std::string("<g class=\"grid\" stroke=\"") + kGridColour + "\" stroke-width=\"1\">\n";
  for (double t : times) {
    svg += "<line x1=\"" + Coordinate(x(t)) + "\" y1=\"" + Coordinate(kTop) + "\" x2=\"" +
           Coordinate(x(t)) + "\" y2=\"" + Coordinate(kTop + plotHeight) + "\"/>\n";
  }
  for (double v : levels) {
    svg += "<line x1=\"" + Coordinate(kLeft) + "\" y1=\"" + Coordinate(y(v)) + "\" x2=\"" +
           Coordinate(kLeft + plotWidth) + "\" y2=\"" + Coordinate(y(v)) + "\"/>\n";
  }
  svg += "</g>\n";
  // Axes with ticks: time in seconds below, volts on the left.
  svg += "<g class=\"axes\" stroke=\"black\" fill=\"none\">\n<rect x=\"" + Coordinate(kLeft) +
         "\" y=\"" + Coordinate(kTop) + "\" width=\"" + Coordinate(plotWidth) + "\" height=\"" +
         Coordinate(plotHeight) + "\"/>\n</g>\n<g class=\"ticks\" fill=\"black\">\n";
  for (double t : times) {
    svg += "<line x1=\"" + Coordinate(x(t)) + "\" y1=\"" + Coordinate(kTop + plotHeight) +
           "\" x2=\"" + Coordinate(x(t)) + "\" y2=\"" + Coordinate(kTop + plotHeight + 5) +
           "\" stroke=\"black\"/><text x=\"" + Coordinate(x(t)) + "\" y=\"" +
           Coordinate(kTop + plotHeight + 18) + "\" text-anchor=\"middle\">" + Number(t) +
           "</text>\n";
  }
  for (double v : levels) {
    svg += "<line x1=\"" + Coordinate(kLeft - 5) + "\" y1=\"" + Coordinate(y(v)) + "\" x2=\"" +
           Coordinate(kLeft) + "\" y2=\"" + Coordinate(y(v)) + "\" stroke=\"black\"/><text x=\"" +
           Coordinate(kLeft - 8) + "\" y=\"" + Coordinate(y(v) + 4) + "\" text-anchor=\"end\">" +
           Number(v) + "</text>\n";
  }
  svg += "<text x=\"" + Coordinate(kLeft + plotWidth / 2) + "\" y=\"" + Coordinate(kHeight - 10) +
         "\" text-anchor=\"middle\">time (s)</text>\n";
  svg += "<text transform=\"translate(18," + Coordinate(kTop + plotHeight / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + Escaped(AxisLabel(run_.units)) +
         "</text>\n</g>\n";

  // One polyline per channel through each column's minimum and maximum.
  svg += "<g class=\"traces\" fill=\"none\" stroke-width=\"1\">\n";
  for (std::size_t c = 0; c < bins_.size(); ++c) {
    svg += "<polyline class=\"trace\" data-channel=\"" + Escaped(run_.channelNames[c]) + "\" " +
           Stroke(c) + " points=\"";
    for (std::size_t i = 0; i < bins_[c].size(); ++i) {
      const Bin& bin = bins_[c][i];
      // An unused bin adds no point, so the line runs straight from the bin before it to the one
      // after.
      if (!bin.used) continue;
      // A bin is drawn at the time of its first scan.
      const double t = static_cast<double>(i * scansPerBin_) / run_.rate;
      // Values beyond the axis are drawn on the plot's edge instead of running over the labels.
      // Fitted axes already contain all the data, so nothing changes for them.
      const double clampedMin = std::clamp(bin.min, vMin, vMax);
      const double clampedMax = std::clamp(bin.max, vMin, vMax);
      svg += Coordinate(x(t)) + "," + Coordinate(y(clampedMin)) + " ";
      // A bin with a single value gives one point, so a short run is drawn as a plain line;
      // otherwise the second point makes a vertical stroke over the bin's spread.
      if (clampedMax != clampedMin) svg += Coordinate(x(t)) + "," + Coordinate(y(clampedMax)) + " ";
    }
    svg += "\"/>\n";
  }
  svg += "</g>\n<g class=\"legend\">\n";
  // Rows close up when many channels would run past the plot's height.
  const double rowHeight =
      bins_.empty() ? 18.0
                    : std::min(18.0, (plotHeight - 10.0) / static_cast<double>(bins_.size()));
  for (std::size_t c = 0; c < bins_.size(); ++c) {
    // Up to 16 channels keep rows of 18; 32 channels get 300 / 32, about 9.4 each.
    const double ly = kTop + 10 + rowHeight * static_cast<double>(c);
    svg += "<line x1=\"" + Coordinate(kWidth - kRight + 15) + "\" y1=\"" + Coordinate(ly) +
           "\" x2=\"" + Coordinate(kWidth - kRight + 40) + "\" y2=\"" + Coordinate(ly) + "\" " +
           Stroke(c) + " stroke-width=\"2\"/><text x=\"" + Coordinate(kWidth - kRight + 45) +
           "\" y=\"" + Coordinate(ly + 4) + "\">" + Escaped(run_.channelNames[c]) + "</text>\n";
  }
  svg += "</g>\n</svg>\n";

  // Binary mode keeps the line ends as built on every platform. An existing file is emptied here,
  // after the whole drawing is ready.
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (file == nullptr) ThrowRunTime("cannot write " + path_ + ": " + std::strerror(errno));
  const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  // The close comes first in the condition so that it also happens after a short write. Its result
  // matters because buffered data may fail to reach the disk only then.
  if (std::fclose(file) != 0 || !written) {
    ThrowRunTime("writing " + path_ + " failed: " + std::strerror(errno));
  }
}

}  // namespace axitool
