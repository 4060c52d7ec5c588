// Feeds the extractor's own progress reports into dad's progress bar: the
// decryptor's counts (0 when a decryption starts, then bytes so far) add up
// to the overall figure; the inflating stream's reports keep the line alive.
// The decryptor reports through a plain procedure, so one feed is active at a
// time.
#pragma once

#include <cstdint>

#include "archive/MainForm.h"
#include "dad/host/TerminalProgress.h"

namespace dad {

class EntryProgress {
 public:
  // Installs its procedures in `form` until it goes.
  EntryProgress(TMainForm& form, TerminalProgress& bar);
  ~EntryProgress();
  EntryProgress(const EntryProgress&) = delete;
  EntryProgress& operator=(const EntryProgress&) = delete;

 private:
  static void OnDecrypt(int32_t done);
  void Show();

  TMainForm& form_;
  TerminalProgress& bar_;
  int64_t finished_ = 0;  // bytes of the decryptions before the current one
  int64_t current_ = 0;   // bytes of the current decryption
};

}  // namespace dad
