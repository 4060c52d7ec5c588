// The lines of a run started with /S: to the console it was started from, and
// to the /L= log file (UTF-8, CR LF), which also gets a line per file written.
// Each line is one of the program's own texts (a CP1252 key of LocalizedText,
// in the package's language) and a UTF-8 detail.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Files.h"

class TRunReport {
 public:
  explicit TRunReport(uint8_t language) : language_(language) {}
  ~TRunReport();
  TRunReport(const TRunReport&) = delete;
  TRunReport& operator=(const TRunReport&) = delete;

  void SetLanguage(uint8_t language) { language_ = language; }
  // Creates or empties the log; false when it cannot be created.
  bool OpenLog(const std::string& utf8Path);
  // A failure or the outcome: the text of `key`, then `detail`, to the
  // console and the log.
  void Line(const std::string& key, const std::string& detail = "");
  // A file written: its path, to the log only.
  void Written(const std::string& utf8Path);

 private:
  void ToLog(const std::string& utf8);

  uint8_t language_;
  platform::FileHandle log_ = platform::kNoFile;
};
