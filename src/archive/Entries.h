// The entry table and the walk that writes the stored files.
//
// The table lies in front of TableLength (tail distance NoticeEnd + 24); its
// first byte is at tail distance NoticeEnd + 24 + TableLength. In file order:
//
//   EntryCount                      4
//   per entry:
//     StoredSize PlainSize          4 + 4
//     EncryptedSize RunAfterFlag    4 + 4
//     NameLength                    4
//     name ciphertext               NameLength     (a positive multiple of 16)
//     body ciphertext               EncryptedSize  (0: no body)
//
// Names and bodies are separate AES-256 CBC chains from a zero IV, keyed with
// the key block of the password. A name is its plaintext up to the first zero
// byte. An entry is compressed (a zlib stream) when StoredSize differs from
// PlainSize; PlainSize bytes are taken from the inflated or decrypted data.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "archive/MainForm.h"
#include "base/Stream.h"
#include "crypto/PasswordPreparation.h"

struct TEntryHeader {
  int32_t StoredSize = 0;
  int32_t PlainSize = 0;
  int32_t EncryptedSize = 0;
  int32_t RunAfterFlag = 0;  // only the lowest byte counts
};

bool IsCompressed(const TEntryHeader& header);

// Writes every entry under the base folder (Destination when DestinationExists,
// else ExeFolder) until the table ends or AbortRequested is seen before an
// entry. An entry that cannot be decrypted, inflated or written whole, or whose
// stored name is refused, is not written and its stored name is added to
// FailedEntries; the walk goes on. Its file is streamed to a part file beside
// the target and moved into place once complete, so that no partial file stays
// (the entry's folders do, made before its body is read). Sets MessageFilePath
// and RunAfterPath from written entries only, and ExtractedFolder when the walk
// ends.
// Raises Exception for a damaged table (a length that does not fit inside it)
// and for a name that cannot be decrypted; ExtractedFolder then stays empty.
void ExtractEntries(TMainForm& form);

// Decrypts the whole source (ProgressTotal := its size); the name ends at its
// first zero byte. Decryption errors pass on.
std::string DecryptName(TMainForm& form, TMemoryStream& source, const TKeyBlock& key);
// Moves the body that begins at the position of ArchiveStream into dest, in
// pieces of a bounded size (see EntryBody.cpp): PlainSize bytes of its inflated
// data when compressed, else of its plaintext (PlainSize 0: all of it); no body
// gives nothing. False when the walk does not write the entry: a body that is
// not whole blocks, a negative PlainSize, a compressed PlainSize of 0 (an
// inflating stream cannot tell its size), fewer bytes than PlainSize, zlib data
// that is invalid or fails its check value, or a dest that takes fewer bytes,
// and an entry given up because SessionEnding was seen after a report.
// Nothing raises; ArchiveStream is left somewhere inside the body.
//
// Progress: ProgressTotal := EncryptedSize, and DecryptProgress gets 0 first,
// then the plaintext bytes decrypted about every twentieth of the body, and the
// total once the body is taken. Whenever 30 ms of work have passed since the
// last report it gets the count again, also while a piece inflates and is
// written, so that the window's messages (Cancel) are let through in time
// however large the entry. Decrypting and inflating go together piece by
// piece, so a compressed entry has DecompressProgress called once, at position
// 0, right after the first report: the status names the inflating phase for the
// rest of the body, while the bar goes on following the bytes decrypted, one
// measure that never falls back within the body.
bool CopyEntryBody(TMainForm& form, const TEntryHeader& header, const TKeyBlock& key, TStream& dest);

// The part of a stored name written under the base folder: the name without
// its first three characters (the place of "C:\") when its folder part has at
// least four characters, its file name part when the folder part is shorter.
std::string StoredNameRemainder(const std::string& name);
// Why one step of a stored path (a folder or file name) cannot be written as
// stored, or "" when it can: empty, a character a Windows file name cannot hold
// (<>:"/\|?* and controls; a colon would name a drive or a stream), a trailing
// dot or blank (Windows drops them: ".. " is "..", "a.txt." is "a.txt"), or a
// device name (CON, NUL, COM1, "con.txt", "nul ").
std::string StoredStepProblem(const std::string& step);
// True when `relative`, appended to a folder, names a file inside that folder:
// not rooted, a file name at the end, and no step with a problem above. Either
// slash separates.
bool SafeRelativePath(const std::string& relative);
// The folders a walk has made or found: each is checked and created once per
// run, however many entries it holds.
using TKnownFolders = std::set<std::string>;
// The output path of an entry; creates its folders unless `known` holds them.
// Empty when the name is refused (nothing is created then).
std::string EntryOutputPath(const std::string& base, const std::string& name, TKnownFolders& known);

// Trunc(done / (2 * tableLength) * 100) in extended precision: each entry's
// EncryptedSize is counted once when read and once when written.
int OverallPercent(int64_t done, int32_t tableLength);
