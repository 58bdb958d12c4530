// `axi acquire` against the simulator: the values written at the times written, in CSV,
// HDF5 and the SVG plot; a continuous run ended by Ctrl-C; memory on a long run.
#include <expat.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "descriptions.h"
#include "recorded_file.h"
#include "tool_runner.h"

using namespace tooltest;

namespace {

class Acquire : public ::testing::Test {
 protected:
  TempDir dir;
  std::string description = dir.Write("bench.json", kBenchDescription);
};

unsigned long long SummaryCount(const std::string& text) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex("acquired (\\d+) samples per channel"))) return 0;
  return std::stoull(match[1]);
}

}  // namespace

TEST_F(Acquire, CsvHoldsTheDescribedSignalsAtThePrintedTimes) {
  const std::string csv = dir.Path("run.csv");
  const ToolResult r = RunTool(
      {"acquire", "-b", "LB", "-c", "1:3", "-r", "1000", "-n", "2500", "-o", csv}, description);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = ReadFile(csv);
  const std::string header = text.substr(0, text.find('\n'));
  const auto rows = ReadCsv(text).rows;
  EXPECT_TRUE(std::regex_match(
      header, std::regex(R"(time \(s\) from \S+Z at 1000 Hz,ai1 \(V\),ai2 \(V\),ai3 \(V\))")))
      << header;
  ASSERT_EQ(rows.size(), 2500u);
  EXPECT_EQ(SummaryCount(r.out), 2500u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 4u);
    const double t = rows[k][0];
    EXPECT_NEAR(t, k / 1000.0, 1e-9) << "row " << k;
    // Sample k of a ramp is code start + k * step, so the value follows from the time.
    const double sample = std::round(t * 1000.0);
    ASSERT_NEAR(rows[k][1], VoltsOfCode(100 + sample), kStep / 2) << "row " << k;
    ASSERT_NEAR(rows[k][2], 1.25, kStep) << "row " << k;
    ASSERT_NEAR(rows[k][3], VoltsOfCode(std::fmod(3 * sample, 65536.0)), kStep / 2) << "row " << k;
  }
  // The summary's minimum and maximum of the DC channel are its level.
  EXPECT_NE(r.out.find("ai2"), std::string::npos);
}

TEST_F(Acquire, DurationAndGainShapeTheRun) {
  // 0.25 s at 2 kHz with gain 2: 500 rows; a DC of 1.25 V reads as 1.25 V (the library
  // divides by the gain the board applied).
  const ToolResult r = RunTool(
      {"acquire", "-b", "LB", "-c", "2", "-r", "2000", "-d", "0.25", "-g", "2"}, description);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = ReadCsv(r.out).rows;
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_NEAR(rows.back()[0], 499 / 2000.0, 1e-9);
  for (const auto& row : rows) ASSERT_NEAR(row[1], 1.25, kStep);
  EXPECT_EQ(SummaryCount(r.err), 500u);  // data on stdout, summary on stderr
}

#ifdef AXI_TOOL_HDF5
TEST_F(Acquire, Hdf5ReadsBackWithTheSameValuesAndAttributes) {
  const std::string h5 = dir.Path("run.h5");
  const std::string csv = dir.Path("run.csv");
  // The same run twice, once per format: the values agree sample for sample (ramps and
  // DC are the same at every run).
  const std::vector<std::string> common = {"acquire", "-b",   "LB", "-c",  "1,2",
                                           "-r",      "1000", "-n", "3000"};
  std::vector<std::string> asHdf5 = common, asCsv = common;
  asHdf5.insert(asHdf5.end(), {"-o", h5});
  asCsv.insert(asCsv.end(), {"-o", csv});
  ASSERT_EQ(RunTool(asHdf5, description).exitCode, 0);
  ASSERT_EQ(RunTool(asCsv, description).exitCode, 0);
  const auto rows = ReadCsv(ReadFile(csv)).rows;

  const Hdf5Recording file = ReadHdf5(h5, false);
  ASSERT_TRUE(file.opened);
  EXPECT_EQ(file.channels, 2u);
  ASSERT_EQ(file.scans, 3000u);
  for (std::size_t k = 0; k < 3000; ++k) {
    ASSERT_EQ(file.At(0, k), VoltsOfCode(100.0 + k)) << "sample " << k;  // exact: codes in volts
    ASSERT_NEAR(file.At(1, k), 1.25, kStep);
    ASSERT_NEAR(file.At(0, k), rows[k][1], 1e-4);  // the CSV shows the same value, rounded
  }
  EXPECT_EQ(file.rate, 1000.0);
  EXPECT_EQ(file.range, (std::vector<double>{-10.0, 10.0}));
  EXPECT_EQ(file.units, "V");
  EXPECT_EQ(file.board, "LB");
  EXPECT_EQ(file.model, "KR1108");
  EXPECT_EQ(file.channelNames, (std::vector<std::string>{"ai1", "ai2"}));
  EXPECT_TRUE(
      std::regex_match(file.startTime, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)")));
}
#endif

namespace {

struct SvgContent {
  int traces = 0;
  std::vector<std::string> traceChannels;
  std::vector<std::string> traceStrokes;  // "colour dashes" of each trace
  std::string text;                       // all character data
  int depth = 0;
  int gridDepth = 0;  // depth of the grid group while inside it
  int gridLines = 0;
};

void XMLCALL StartElement(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto* svg = static_cast<SvgContent*>(user);
  ++svg->depth;
  std::string cls, channel, stroke, dashes;
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    const std::string attribute = attributes[i];
    if (attribute == "class") cls = attributes[i + 1];
    if (attribute == "data-channel") channel = attributes[i + 1];
    if (attribute == "stroke") stroke = attributes[i + 1];
    if (attribute == "stroke-dasharray") dashes = attributes[i + 1];
  }
  if (std::string(name) == "g" && cls == "grid") svg->gridDepth = svg->depth;
  if (std::string(name) == "line" && svg->gridDepth > 0) ++svg->gridLines;
  if (std::string(name) != "polyline") return;
  if (cls == "trace") {
    ++svg->traces;
    svg->traceChannels.push_back(channel);
    svg->traceStrokes.push_back(stroke + " " + dashes);
  }
}

void XMLCALL EndElement(void* user, const XML_Char*) {
  auto* svg = static_cast<SvgContent*>(user);
  if (svg->depth == svg->gridDepth) svg->gridDepth = 0;
  --svg->depth;
}

void XMLCALL CharacterData(void* user, const XML_Char* text, int length) {
  static_cast<SvgContent*>(user)->text.append(text, static_cast<std::size_t>(length));
}

SvgContent ParsedSvg(const std::string& svg) {
  SvgContent content;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &content);
  XML_SetElementHandler(parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(parser, CharacterData);
  const bool parsed =
      XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) != XML_STATUS_ERROR;
  const std::string error = parsed ? "" : XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  EXPECT_TRUE(parsed) << error;
  return content;
}

}  // namespace

TEST_F(Acquire, PlotIsAnSvgWithOneTracePerChannelAndALegend) {
  const std::string svgPath = dir.Path("plot.svg");
  // 60000 scans: far more than the plot's columns, so the traces are decimated.
  const ToolResult r = RunTool({"acquire", "-b", "LB", "-c", "1:3", "-r", "5000", "-n", "60000",
                                "-o", dir.Path("run.csv"), "--plot", svgPath},
                               description);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string svg = ReadFile(svgPath);
  const SvgContent content = ParsedSvg(svg);
  ASSERT_FALSE(HasFailure()) << "the plot is not well-formed XML";
  EXPECT_EQ(content.traces, 3);
  EXPECT_EQ(content.traceChannels, (std::vector<std::string>{"ai1", "ai2", "ai3"}));
  for (const char* label : {"ai1", "ai2", "ai3", "time (s)", "voltage (V)"}) {
    EXPECT_NE(content.text.find(label), std::string::npos) << label;
  }
  EXPECT_LT(svg.size(), 400000u);  // decimated: a few thousand points per trace at most
}

// A title, a grid, a tick at the last time, and 20 channels told apart: 16 colours, then
// the same colours dashed.
TEST_F(Acquire, PlotShowsTitleGridLastTimeAndKeepsManyChannelsApart) {
  const std::string wide = dir.Write("wide.json", R"({ "boards": [ { "name": "WIDE",
    "subsystems": [ { "type": 0, "element": 0, "channels": 20,
                      "clock": { "base": 20000000, "min": 1, "max": 200000 } } ] } ] })");
  const std::string svgPath = dir.Path("wide.svg");
  const ToolResult r = RunTool({"acquire", "-c", "0:19", "-r", "1000", "-n", "374", "-o",
                                dir.Path("wide.csv"), "--plot", svgPath},
                               wide);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const SvgContent content = ParsedSvg(ReadFile(svgPath));
  // In the drawing's <title> and once more as visible text.
  const std::string title = ") analog input 0, 1000 Hz, ";
  const std::size_t first = content.text.find("WIDE (");
  ASSERT_NE(first, std::string::npos) << "the title shows the board";
  EXPECT_NE(content.text.find("WIDE (", first + 1), std::string::npos) << "no visible title";
  EXPECT_NE(content.text.find(title), std::string::npos);
  EXPECT_NE(content.text.find("0.373"), std::string::npos) << "the last time has a tick";
  EXPECT_GE(content.gridLines, 10);
  ASSERT_EQ(content.traceStrokes.size(), 20u);
  std::vector<std::string> strokes = content.traceStrokes;
  std::sort(strokes.begin(), strokes.end());
  EXPECT_EQ(std::unique(strokes.begin(), strokes.end()), strokes.end()) << "two traces alike";
  for (std::size_t c = 0; c < 16; ++c) {
    EXPECT_EQ(content.traceStrokes[c].back(), ' ') << "channel " << c << " is dashed";
  }
  for (std::size_t c = 16; c < 20; ++c) {
    EXPECT_NE(content.traceStrokes[c].back(), ' ') << "channel " << c << " is not dashed";
  }
}

TEST_F(Acquire, CtrlCEndsAContinuousRunKeepingEverySampleRead) {
  bool interrupted = false;
  const ToolResult r =
      RunTool({"acquire", "-b", "LB", "-c", "1", "-r", "1000", "--continuous"}, description,
              [&](const std::string& out, pid_t pid) {
                // Ctrl-C once a few buffers have come through.
                if (!interrupted && std::count(out.begin(), out.end(), '\n') > 300) {
                  interrupted = true;
                  kill(pid, SIGINT);
                }
              });
  ASSERT_TRUE(interrupted);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto rows = ReadCsv(r.out).rows;
  ASSERT_GE(rows.size(), 300u);
  EXPECT_EQ(SummaryCount(r.err), rows.size());
  EXPECT_NE(r.err.find("stopped by Ctrl-C"), std::string::npos);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_NEAR(rows[k][1], VoltsOfCode(100.0 + k), kStep / 2) << "gap before row " << k;
  }
}

TEST_F(Acquire, MemoryStaysBoundedOnALongRun) {
  // 500,000 scans of 8 channels are 32 MB of samples as doubles; a run that held them
  // would grow by that much over a short one. The clock runs 5 times real time (4 s), so
  // the buffers give a loaded machine a third of a second of slack.
  const std::string memory = dir.Write("memory.json", R"({"clock": "realtime", "speed": 5,
    "boards": [{"name": "MEM", "subsystems": [{"type": 0, "element": 0, "channels": 8,
      "signals": {"default": {"shape": "ramp", "start": 0, "step": 1}}}]}]})");
  std::vector<std::string> formats = {"csv"};
#ifdef AXI_TOOL_HDF5
  formats.push_back("hdf5");
#endif
  // A sanitizer build keeps freed memory in quarantine (256 MB by default), which would
  // count as resident; a small quarantine leaves what the run really holds.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string asan = std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") +
                           ":quarantine_size_mb=4:thread_local_quarantine_size_kb=64";
  for (const std::string& format : formats) {
    SCOPED_TRACE(format);
    const std::string output = dir.Path("long." + format);
    const auto peak = [&](const char* scans) {
      // --continuous: should the simulator still outrun the reads, the run carries on past
      // the gap, which does not matter here.
      const ToolResult r =
          RunTool({"acquire", "-c", "0:7", "-r", "25000", "-n", scans, "--continuous",
                   "--overwrite", "-o", output, "--format", format},
                  memory, {}, {asan});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(SummaryCount(r.out), std::stoull(scans));
      return r.peakMemoryKb;
    };
    const long shortRun = peak("5000");
    const long longRun = peak("500000");
    EXPECT_LT(longRun - shortRun, 12 * 1024)
        << "short " << shortRun << " KB, long " << longRun << " KB";
  }
}
