// An entry's body moved from the archive to its destination in bounded pieces,
// and a hardened entry's tag checked over it.
#pragma once

#include <string>

#include "archive/EntryKeys.h"
#include "archive/EntryTable.h"
#include "archive/Format.h"
#include "archive/MainForm.h"
#include "base/Stream.h"
#include "crypto/Aes.h"
#include "crypto/HmacSha256.h"
#include "crypto/PasswordPreparation.h"

// The reason given for a hardened entry whose tag does not match, whatever
// else went wrong with it.
constexpr char kAuthenticationFails[] = "the data was changed: the authentication check fails";

// Moves the entry's file content into dest as the walk takes it (see
// CopyEntryBody): false when the walk would not write it, with the reason in
// `problem` when given. A hardened entry is taken only when its tag matches
// once the whole body has gone through it. Nothing raises.
bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, TStream& dest,
                      std::string* problem = nullptr);

// The reason to give for an entry that failed for `problem`: for a hardened
// entry whose tag does not match (read whole again from the archive),
// kAuthenticationFails; else `problem`. An entry given up because the
// session is ending keeps that reason.
std::string AuthenticatedProblem(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                 const std::string& problem);

// How a body is decrypted: its key and the IV its CBC chain starts from, and
// in the hardened form the entry's tag, which takes in every byte of the
// body's ciphertext, also the bytes after the end of a zlib stream.
struct TBodyCipher {
  TAesKey Key{};
  TAesBlock Iv{};
  THmacSha256* Tag = nullptr;
};

// Moves the body that begins at the position of ArchiveStream into dest:
// PlainSize bytes of its inflated data when compressed, else of its plaintext
// (PlainSize 0: all of it); no body gives nothing. False when the walk does not
// write the entry: a body that is not whole blocks, a negative PlainSize, a
// compressed PlainSize of 0 (an inflating stream cannot tell its size), fewer
// bytes than PlainSize, zlib data that is invalid or fails its check value, or
// a dest that takes fewer bytes, and an entry given up because SessionEnding
// was seen after a report. `problem`, when given, then says which.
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
//
// With form.Hooks.BodyEngine set, the engine moves every body of today's form
// (zero IV, no tag) that the header checks let through; what it hands back
// goes through the body copy, and its failures are worded as above
// (archive/WalkSeam.h).
bool CopyEntryBody(TMainForm& form, const TEntryHeader& header, const TBodyCipher& cipher, TStream& dest,
                   std::string* problem = nullptr);
