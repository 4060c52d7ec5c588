// The progress display of an extraction: status text, bar and a percentage in
// the window caption. Both procedures reach the window through FormRef (the
// decryptor's reports carry no context) and let queued messages run, so the
// Cancel button works during a run.
#pragma once

#include <cstdint>

#include "archive/MainForm.h"
#include "base/Percent.h"

// The decryptor's report: 0 names the file being started, any other count of
// ProgressTotal shows its percentage.
void ShowDecryptProgress(int32_t done);
// The inflating stream's report: bytes inflated so far of EntryPlainSize,
// limited to 100; 0 names the file being inflated.
void ShowDecompressProgress(TDecompressionStream& stream);
