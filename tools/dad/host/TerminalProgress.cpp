/*
 * Draws one-line progress on standard error. Each redraw returns to the line start with a carriage
 * return and erases the rest with an escape sequence. ProgressLine builds the line, Update limits
 * redraws, and Finish clears it. Widths count UTF-8 characters by their lead bytes.
 */
#include "dad/host/TerminalProgress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "dad/host/Host.h"
#include "platform/Clock.h"

namespace dad {

namespace {

// Bytes of the form 10xxxxxx continue a UTF-8 sequence; all others start a character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CharacterCount(const std::string& utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
}

// The last `columns` characters, "..." in front when something was cut.
std::string TailThatFits(const std::string& utf8, size_t columns) {
  if (CharacterCount(utf8) <= columns) return utf8;
  if (columns <= 3) return std::string(columns, '.');
  size_t keep = columns - 3;
  size_t at = utf8.size();
  // Steps back over whole sequences, so the cut never splits a character; with 10 columns, "..."
  // is followed by the last 7 characters.
  while (keep > 0 && at > 0) {
    --at;
    if (!IsContinuationByte(utf8[at])) --keep;
  }
  return "..." + utf8.substr(at);
}

}  // namespace

std::string ProgressLine(const std::string& file, int percent, double bytesPerSecond, size_t width) {
  percent = std::clamp(percent, 0, 100);
  const int barWidth = 20;
  // Integer division: at 57%, 57*20/100 gives 11 '#' and 9 '-'.
  int filled = percent * barWidth / 100;
  char figures[48];
  std::snprintf(figures, sizeof figures, "] %3d%% %7.1f MB/s ", percent, bytesPerSecond / 1e6);
  std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(barWidth - filled), '-') + figures;
  // When even the bar and figures do not fit, they are cut and no file name is shown.
  if (line.size() >= width) return line.substr(0, width);
  return line + TailThatFits(file, width - line.size());
}

TerminalProgress::TerminalProgress(Console& console, bool quiet, int64_t total)
    : console_(console), shown_(console.showProgress && !quiet), total_(total) {
  start_ = lastDraw_ = platform::Milliseconds();
}

void TerminalProgress::Update(const std::string& file, int64_t done) {
  if (!shown_) return;
  const uint32_t now = platform::Milliseconds();
  // A new file is always drawn; for the same file, a redraw within 100 ms is skipped.
  if (drawn_ && file == lastFile_ && now - lastDraw_ < 100) return;
  lastDraw_ = now;
  lastFile_ = file;
  const double seconds = (now - start_) / 1000.0;
  double speed = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  // With a total of 0, the bar shows 100%; done is capped at the total, so the percentage never
  // passes 100.
  int percent = total_ > 0 ? static_cast<int>(std::min<int64_t>(done, total_) * 100 / total_) : 100;
  // The last column stays free, so that no terminal wraps the line.
  console_.err << '\r' << ProgressLine(file, percent, speed, TerminalColumns() - 1) << "\x1b[K" << std::flush;
  drawn_ = true;
}

void TerminalProgress::Finish() {
  // Writes nothing when nothing was drawn, so quiet runs leave standard error untouched.
  if (shown_ && drawn_) console_.err << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace dad
