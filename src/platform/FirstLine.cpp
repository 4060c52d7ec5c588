#include "platform/FirstLine.h"

#include "platform/Files.h"

namespace platform {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = sizeof kByteOrderMark - 1;
constexpr int32_t kPieceSize = 4096;

// The file's bytes up to and including its first LF, or all of a file that
// has none; nothing when that is more than the mark and the longest line.
std::optional<std::string> ReadThroughFirstLineEnd(FileHandle file) {
  std::string text;
  char piece[kPieceSize];
  while (text.find('\n') == std::string::npos) {
    if (text.size() > kByteOrderMarkSize + kFirstLineLimit) return std::nullopt;
    const int32_t got = ReadFile(file, piece, kPieceSize);
    if (got <= 0) break;
    text.append(piece, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace

std::optional<std::string> FirstLineOf(const std::string& text) {
  const size_t start = text.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0 ? kByteOrderMarkSize : 0;
  std::string line = text.substr(start, text.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kFirstLineLimit) return std::nullopt;
  return line;
}

std::optional<std::string> ReadFirstLine(const std::string& path) {
  const FileHandle file = OpenFileForReading(path);
  if (file == kNoFile) return std::nullopt;
  const std::optional<std::string> text = ReadThroughFirstLineEnd(file);
  CloseFile(file);
  if (!text) return std::nullopt;
  return FirstLineOf(*text);
}

}  // namespace platform
