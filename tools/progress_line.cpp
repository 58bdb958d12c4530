/*
 * Redraws one status line in place on stderr, with Update limiting how often and Finish ending the
 * line if one was drawn.
 */
#include "progress_line.h"

#include <cstdio>

#include "number_format.h"

#ifdef _WIN32
#include <io.h>
#define AXI_ISATTY _isatty
#define AXI_FILENO _fileno
#else
#include <unistd.h>
#define AXI_ISATTY isatty
#define AXI_FILENO fileno
#endif

namespace axitool {

bool StderrIsTerminal() {
  return AXI_ISATTY(AXI_FILENO(stderr)) != 0;
}

ProgressLine::ProgressLine(double rate) : enabled_(StderrIsTerminal()), rate_(rate) {}

void ProgressLine::Update(uint64_t samples, double elapsed, unsigned overruns) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first call draws at once; later ones wait until 200 ms have passed.
  if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(200)) return;
  lastDraw_ = now;
  drawn_ = true;
  std::string seconds;
  AppendFixed(seconds, elapsed, 1);
  // The carriage return overwrites the previous text, and the trailing blanks cover leftovers when
  // the new one is slightly shorter.
  std::fprintf(stderr, "\r%llu samples per channel  %s s  %s Hz  %u overrun%s   ",
               static_cast<unsigned long long>(samples), seconds.c_str(), Number(rate_).c_str(),
               overruns, overruns == 1 ? "" : "s");
  std::fflush(stderr);
}

void ProgressLine::Finish() {
  if (drawn_) std::fprintf(stderr, "\n");
  drawn_ = false;
}

}  // namespace axitool
