#include "ui/RunReport.h"

#include "base/LocalizedText.h"
#include "platform/Cp1252.h"
#include "platform/Process.h"

namespace {

constexpr uint8_t kEnglish = 1;

// A language the table does not know has no texts; a line a script reads
// must still say something, so it is English there.
std::string ReportText(uint8_t language, const std::string& key) {
  const std::string text = LocalizedText(language, key);
  return Cp1252ToUtf8(text.empty() ? LocalizedText(kEnglish, key) : text);
}

}  // namespace

TRunReport::~TRunReport() {
  if (log_ != platform::kNoFile) platform::CloseFile(log_);
}

bool TRunReport::OpenLog(const std::string& utf8Path) {
  log_ = platform::CreateFileForWriting(utf8Path);
  return log_ != platform::kNoFile;
}

void TRunReport::Line(const std::string& key, const std::string& detail) {
  const std::string line = ReportText(language_, key) + detail;
  platform::WriteConsoleLine(line);
  ToLog(line);
}

void TRunReport::Written(const std::string& utf8Path) { ToLog(utf8Path); }

void TRunReport::ToLog(const std::string& utf8) {
  if (log_ == platform::kNoFile) return;
  const std::string line = utf8 + "\r\n";
  platform::WriteFile(log_, line.data(), static_cast<int32_t>(line.size()));
}
