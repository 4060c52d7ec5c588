// The walk that writes the stored files of the entry table (archive/Format.h).
#pragma once

#include <cstdint>

#include "archive/MainForm.h"

// Writes every entry under the base folder (Destination when DestinationExists,
// else ExeFolder) until the table ends or AbortRequested is seen before an
// entry. An entry that cannot be decrypted, inflated or written whole, or whose
// stored name is refused, is not written and is added to FailedEntries with the
// reason; the walk goes on. Its file is streamed to a part file beside the
// target and moved into place once complete, so that no partial file stays
// (the entry's folders do, made before its body is read). Sets MessageFilePath
// and RunAfterPath from written entries only, and ExtractedFolder when the walk
// ends.
// Raises Exception for a damaged table (a length that does not fit inside it)
// and for a name that cannot be decrypted; ExtractedFolder then stays empty.
void ExtractEntries(TMainForm& form);

// The bar's position after `done` bytes: each entry's EncryptedSize is counted
// once when read and once when written.
int OverallPercent(int64_t done, int32_t tableLength);
