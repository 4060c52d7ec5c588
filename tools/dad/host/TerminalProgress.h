// The progress bar of pack, test and extract: current file, overall percent
// and MB/s on one line of the terminal, redrawn at most ten times a second
// (by platform/Clock.h, which a test may set). It draws only when the console
// shows progress (a terminal) and -q is off.
#pragma once

#include <cstdint>
#include <string>

#include "dad/host/Console.h"

namespace dad {

class TerminalProgress {
 public:
  TerminalProgress(Console& console, bool quiet, int64_t total);
  ~TerminalProgress() { Finish(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // `done` bytes of the total so far; `file` (UTF-8) is being worked on.
  void Update(const std::string& file, int64_t done);
  // Clears the line; the bar draws nothing afterwards.
  void Finish();

 private:
  Console& console_;
  bool shown_;
  int64_t total_;
  uint32_t start_, lastDraw_;  // platform::Milliseconds()
  std::string lastFile_;
  bool drawn_ = false;
};

// One line of at most `width` columns: a bar, the percent, the speed and as
// much of the file name's end as fits.
std::string ProgressLine(const std::string& file, int percent, double bytesPerSecond, size_t width);

}  // namespace dad
