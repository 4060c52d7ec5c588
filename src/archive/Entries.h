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
// FailedEntries; the walk goes on. Sets MessageFilePath and RunAfterPath from
// written entries only, and ExtractedFolder when the walk ends.
// Raises Exception for a damaged table (a length that does not fit inside it)
// and for a name that cannot be decrypted; ExtractedFolder then stays empty.
void ExtractEntries(TMainForm& form);

// Decrypts the whole source (ProgressTotal := its size); the name ends at its
// first zero byte. Decryption errors pass on.
std::string DecryptName(TMainForm& form, TMemoryStream& source, const TKeyBlock& key);
// Decrypts the whole source into dest and rewinds dest; false when the
// decryption raised.
bool DecryptBody(TMainForm& form, TMemoryStream& source, TStream& dest, const TKeyBlock& key);

// The file content of a decrypted body (`plain`, rewound): PlainSize bytes of
// its inflated data when compressed, else of the plaintext itself (PlainSize 0:
// all of it). False when the data holds fewer bytes, cannot be inflated or
// fails its zlib check value; a compressed PlainSize of 0 cannot be taken.
// Inflation errors pass on as EDecompressionError.
bool TakeEntryContent(TMainForm& form, const TEntryHeader& header, TMemoryStream& plain, TMemoryStream& output);

// The part of a stored name written under the base folder: the name without
// its first three characters (the place of "C:\") when its folder part has at
// least four characters, its file name part when the folder part is shorter.
std::string StoredNameRemainder(const std::string& name);
// True when `relative`, appended to a folder, names a file inside that folder:
// not empty, not rooted, no colon (drive, stream), no step that is empty or
// ends in a dot or a blank (Windows drops them: ".. " is "..", "a.txt." is
// "a.txt"), no device name (CON, NUL, COM1, "con.txt", "nul "), and a file
// name at the end. Either slash separates.
bool SafeRelativePath(const std::string& relative);
// The output path of an entry; creates its folders. Empty when the name is
// refused (nothing is created then).
std::string EntryOutputPath(const std::string& base, const std::string& name);

// Trunc(done / (2 * tableLength) * 100) in extended precision: each entry's
// EncryptedSize is counted once when read and once when written.
int OverallPercent(int64_t done, int32_t tableLength);
