// The progress display of an extraction: status text, bar and a percentage in
// the window caption. Both procedures reach the window through FormRef (the
// decryptor's reports carry no context) and let queued messages run, so the
// Cancel button works during a run.
#pragma once

#include <cstdint>

#include "archive/MainForm.h"

// done of total as a whole percentage: the quotient, then its product with 100,
// each rounded to the x87 extended format, truncated toward zero. So 53 of 100
// gives 52 and 59 of 100 gives 58. A total that is not positive gives 0.
int Percent(int64_t done, int64_t total);

// The decryptor's report: 0 names the file being started, any other count of
// ProgressTotal shows its percentage.
void ShowDecryptProgress(int32_t done);
// The inflating stream's report: bytes inflated so far of EntryPlainSize,
// limited to 100; 0 names the file being inflated.
void ShowDecompressProgress(TDecompressionStream& stream);
