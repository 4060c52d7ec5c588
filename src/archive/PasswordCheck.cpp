/*
 * Unlocks an archive in either form. A plain archive compares a stored 20-byte digest with the
 * password's digest. A hardened archive runs Argon2id with the KDF record's parameters and
 * compares a check value. UnlockArchive picks the path from Trailer.Hardened; a hardened Match
 * stores the keys in form.HardenedKeys, which EntryKeysOf returns, so EntryKeysOf must follow a
 * successful unlock.
 */
#include "archive/PasswordCheck.h"

#include <algorithm>

#include "archive/EntryTable.h"
#include "archive/Format.h"
#include "archive/Trailer.h"
#include "base/Exception.h"
#include "crypto/HmacSha256.h"
#include "crypto/PasswordPreparation.h"
#include "crypto/SecHash.h"

bool HashPassword(TMainForm& form, const std::string& password) {
  TSecHash hash;
  TDigest digest;
  hash.HashString(password, digest.data());
  form.PasswordDigest = digest;
  return true;
}

bool CheckPasswordDigest(TMainForm& form) {
  std::optional<std::string> stored = ReadTailBytes(form, DigestTail(form.Trailer.NoticeEnd), kDigestSize);
  // A short read gives no value and so a mismatch; each stored char is cast to uint8_t so that
  // bytes above 127 compare equal whatever the signedness of char.
  return stored && std::equal(stored->begin(), stored->end(), form.PasswordDigest.begin(),
                              [](char s, uint8_t d) { return static_cast<uint8_t>(s) == d; });
}

std::optional<TKdfRecord> ReadKdfRecord(TMainForm& form) {
  std::optional<std::string> bytes = ReadTailBytes(form, KdfRecordTail(form.Trailer.NoticeEnd), kKdfRecordSize);
  if (!bytes) return std::nullopt;
  return DecodeKdfRecord(reinterpret_cast<const uint8_t*>(bytes->data()));
}

namespace {

// The EntryCount the check value binds; nothing when the entry table does
// not lie in the file.
std::optional<int32_t> StoredEntryCount(TMainForm& form) {
  // Any Exception from FindEntryTable, not only a damaged table, becomes no value.
  try {
    return FindEntryTable(form).EntryCount;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace

TKeyVerdict CheckHardenedPassword(TMainForm& form, const TArgon2Progress& progress) {
  const std::optional<TKdfRecord> record = ReadKdfRecord(form);
  const std::optional<int32_t> entryCount = StoredEntryCount(form);
  // Both reads come before the costly derivation, so a damaged trailer is refused at once.
  if (!record || !entryCount) return TKeyVerdict::Refused;
  const TArgon2Parameters parameters{record->MemoryKiB, record->Passes, record->Lanes};
  if (Argon2ParameterProblem(parameters)) return TKeyVerdict::Refused;
  TArgon2Input input;
  input.Password = form.Password;
  input.Salt.assign(record->Salt.begin(), record->Salt.end());
  uint8_t master[kMasterKeySize];
  switch (Argon2id(parameters, input, master, sizeof master, progress)) {
    case TArgon2Result::Done: break;
    case TArgon2Result::Refused: return TKeyVerdict::Refused;
    case TArgon2Result::OutOfMemory: return TKeyVerdict::OutOfMemory;
    case TArgon2Result::Stopped: return TKeyVerdict::Stopped;
  }
  TEntryKeys keys = SplitMasterKey(master);
  keys.TaggedEntryCount = *entryCount;
  // The master key is zeroed once the keys are split from it.
  std::fill(master, master + sizeof master, 0);
  // The check binds the magic, so the mode read from the trailer must be the one the archive was
  // made in.
  const int32_t magic = form.Trailer.SetupMode ? DAD_MAGIC_HARDENED_SETUP : DAD_MAGIC_HARDENED_PLAIN;
  const TSha256Digest check = CheckValueOf(keys, *entryCount, magic);
  const TSha256Digest earlier = EarlierCheckValueOf(keys);
  // A stored value equal to either the bound check value or the one from EarlierCheckValueOf opens
  // the archive.
  if (!TagsEqual(check.data(), record->CheckValue.data(), check.size()) &&
      !TagsEqual(earlier.data(), record->CheckValue.data(), earlier.size()))
    return TKeyVerdict::Mismatch;
  form.HardenedKeys = keys;
  return TKeyVerdict::Match;
}

TKeyVerdict UnlockArchive(TMainForm& form, const TArgon2Progress& progress) {
  if (form.Trailer.Hardened) return CheckHardenedPassword(form, progress);
  HashPassword(form, form.Password);
  // The plain form can only give Match or Mismatch.
  return CheckPasswordDigest(form) ? TKeyVerdict::Match : TKeyVerdict::Mismatch;
}

TEntryKeys EntryKeysOf(const TMainForm& form) {
  if (form.Trailer.Hardened) return form.HardenedKeys;
  TEntryKeys keys;
  // Only Cipher is set; the other keys stay default-initialized.
  keys.Cipher = MakeKeyBlock(form.Password);
  return keys;
}
