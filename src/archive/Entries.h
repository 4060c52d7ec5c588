// The walk that writes the stored files of the entry table (archive/Format.h).
// Its steps, for a program that walks the table its own way, are in
// archive/WalkSeam.h.
#pragma once

#include <cstdint>

#include "archive/MainForm.h"
#include "archive/WalkSeam.h"

// Writes every entry under the base folder (Destination when DestinationExists,
// else ExeFolder) until the table ends or AbortRequested is seen before an
// entry. An entry that cannot be decrypted, inflated or written whole, or whose
// stored name is refused, is not written and is added to FailedEntries with the
// reason; the walk goes on. No partial file stays. In today's form the entry's
// folders are made before its body is read (and stay); a new file is written
// under its own name, marked to be deleted when closed until it is whole, and
// a file that replaces another is streamed to a part file beside it, marked
// the same way, and moved over it once complete. A hardened entry makes nothing of its own before its
// tag matches (WriteEntry). Sets MessageFilePath
// and RunAfterPath from written entries only, and ExtractedFolder when the walk
// ends.
// Raises Exception for a damaged table (a length that does not fit inside it)
// and for a name that cannot be decrypted; ExtractedFolder then stays empty.
void ExtractEntries(TMainForm& form);

// ExtractEntries with every entry put into `output`.
void ExtractEntries(TMainForm& form, TEntryOutput& output);

// The bar's position after `done` bytes: each entry's EncryptedSize is counted
// once when read and once when written.
int OverallPercent(int64_t done, int32_t tableLength);

// Closes and removes the file the walk is writing, if any (a new target, which
// its mark removes as it is closed, or a part file). Windows may
// end the process as soon as the end of the session has been answered, so
// the part file goes before the answer, not once the run has unwound; the
// walk then finds its file closed and gives the entry up.
void RemoveOpenPartFile(TMainForm& form);
