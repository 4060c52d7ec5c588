// The password check. Today's form: the digest computed over the prepared
// password, compared with the 20 bytes stored in front of the notice text.
// The hardened form: the key derived from the password with the KDF record's
// Argon2id parameters, whose check value is compared with the stored one.
#pragma once

#include <optional>
#include <string>

#include "archive/EntryKeys.h"
#include "archive/Format.h"
#include "archive/MainForm.h"
#include "crypto/Argon2id.h"

// Hashes `password` into form.PasswordDigest. Always true.
bool HashPassword(TMainForm& form, const std::string& password);
// True only when the 20 stored bytes at S - NoticeEnd - 20 equal PasswordDigest.
// A short read is a mismatch.
bool CheckPasswordDigest(TMainForm& form);

enum class TKeyVerdict {
  Match,        // HardenedKeys are set
  Mismatch,     // a wrong password
  Refused,      // no whole KDF record or entry table in the file, or parameters beyond the bounds
  OutOfMemory,  // the derivation's memory could not be had
  Stopped,      // the progress procedure asked to stop
};
// Reads the KDF record (at S - NoticeEnd - 60) and the EntryCount, derives
// the keys from form.Password and compares the check value. Parameters beyond the bounds
// (crypto/Argon2id.h) are refused before any memory is taken.
TKeyVerdict CheckHardenedPassword(TMainForm& form, const TArgon2Progress& progress = nullptr);
// The KDF record, when it lies wholly inside the file.
std::optional<TKdfRecord> ReadKdfRecord(TMainForm& form);

// Whether form.Password (prepared) opens the archive read into form.Trailer,
// in either form: the digest of today's form (Match or Mismatch), or the
// hardened check (CheckHardenedPassword, `progress` following the
// derivation). After a Match, EntryKeysOf(form) gives the keys.
TKeyVerdict UnlockArchive(TMainForm& form, const TArgon2Progress& progress = nullptr);

// The keys the entries are read with: the key block of form.Password, or the
// hardened keys.
TEntryKeys EntryKeysOf(const TMainForm& form);
