/*
 * Describes an analog-input run to its sinks and brings the run to an orderly end. InputRunInfo
 * turns the settings into the RunInfo that SinkSet::Begin gives to the sinks; blocks then reach
 * them through Write, and End completes them. EndRecording ends the recorder, then the sinks, then
 * prints the summary, and hands back a ToolError from the recorder as text once the rest is done.
 * SinkSet holds plain pointers, so the sinks must outlive it.
 */
#include "run_support.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>

#include "axi/axi.h"
#include "board_catalogue.h"
#include "channel_summary.h"
#include "interrupt.h"
#include "output_paths.h"
#include "recorder.h"
#include "tool_error.h"

namespace axitool {

double UnixSecondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string UtcTimestamp(double unixSeconds) {
  double whole = std::floor(unixSeconds);
  long long micros = std::llround((unixSeconds - whole) * 1e6);
  // Rounding can give a full million, which would print as seven digits. For 1.9999996 the
  // fraction rounds to 1000000, so the second is carried and the text ends in 02.000000Z.
  if (micros >= 1000000) {
    whole += 1.0;
    micros -= 1000000;
  }
  const std::time_t seconds = static_cast<std::time_t>(whole);
  std::tm utc{};
#ifdef _WIN32
  // The two platform functions take the same arguments in opposite order.
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, micros);
  return text;
}

RunInfo InputRunInfo(const AnalogInputSettings& settings, double rate, int resolution) {
  std::vector<BoardChannels> boards = {{settings.board, settings.channels}};
  boards.insert(boards.end(), settings.moreBoards.begin(), settings.moreBoards.end());
  const bool several = boards.size() > 1;
  RunInfo info;
  for (const BoardChannels& b : boards) {
    info.board += (info.board.empty() ? "" : ",") + b.board;
    const std::string model = DescribeBoardTexts(b.board).model;
    // Boards of the same model name it once, so two equal boards give one entry here but two in
    // info.board.
    if (info.model.find(model) == std::string::npos) {
      info.model += (info.model.empty() ? "" : ",") + model;
    }
    for (int c : b.channels) {
      // The three lists grow together, so one index finds a channel's number, board and name.
      info.channels.push_back(c);
      info.channelBoards.push_back(b.board);
      info.channelNames.push_back((several ? b.board + "/" : std::string()) + "ai" +
                                  std::to_string(c));
    }
  }
  UniqueChannelNames(info.channelNames);
  info.subsystem =
      std::string(TypeName(AXI_SS_ANALOG_INPUT)) + " " + std::to_string(settings.element);
  info.rate = rate;
  info.rangeMin = settings.rangeMin;
  info.rangeMax = settings.rangeMax;
  info.gain = settings.gain;
  info.inputConfiguration = settings.differential ? "differential" : "single-ended";
  info.resolution = resolution;
  info.units = SensorUnits(settings.sensor);
  info.startSeconds = UnixSecondsNow();
  info.startTime = UtcTimestamp(info.startSeconds);
  return info;
}

std::FILE* SummaryStream(const std::string& output) {
  return IsStandardOutput(output) ? stderr : stdout;
}

void SinkSet::Begin(const RunInfo& run) {
  for (SampleSink* sink : sinks_) sink->Begin(run);
}

void SinkSet::Write(const SampleBlock& block) {
  for (SampleSink* sink : sinks_) sink->Write(block);
}

void SinkSet::End() {
  std::exception_ptr first;
  // The try sits inside the loop so that a sink that throws does not keep the later ones from
  // ending. Failures after the first are dropped.
  for (SampleSink* sink : sinks_) {
    try {
      sink->End();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void SinkSet::EndQuietly() {
  try {
    End();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "axi: %s\n", e.what());
  }
}

std::string EndRecording(Recorder& recorder, SinkSet& sinks, const ChannelSummary& summary,
                         std::FILE* report, const AnalogInputResult& result) {
  std::string failure;
  try {
    recorder.End();
  } catch (const ToolError& e) {
    failure = e.what();
  }
  sinks.EndQuietly();
  // The signal's name is passed only when the run reports an interruption and the interrupt state
  // agrees; otherwise the summary gets null.
  summary.Print(report, result.elapsed, result.overruns,
                result.interrupted && Interrupted() ? InterruptName() : nullptr);
  if (!recorder.ToStandardOutput()) {
    std::fprintf(report, "wrote %llu samples per channel to %s%s\n",
                 static_cast<unsigned long long>(recorder.Scans()), recorder.Where().c_str(),
                 failure.empty() ? "" : " before the write failed");
  }
  return failure;
}

}  // namespace axitool
