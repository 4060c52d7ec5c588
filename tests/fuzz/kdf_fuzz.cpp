// The hardened password check on any file: the KDF record and the EntryCount
// read, the record's parameters held to the bounds before anything is
// allocated (a larger allocation ends the run: scripts/fuzz sets a malloc
// limit), the key derived and the check value compared. Parameters within
// the bounds are first cut to a cost the fuzzer can afford (CapKdfCost).
// The verdict must be the one docs/format.md gives, worked out here with
// libargon2 and OpenSSL's HMAC:
// - Refused when the record or the entry table does not lie in the file, or
//   the parameters lie beyond the bounds;
// - Match when the stored check value is the one made from the keys, the
//   EntryCount and the magic, or the earlier one made from the keys alone,
//   and then the keys are those of the format;
// - Mismatch otherwise.
// The password is kWalkPassword prepared, as the seeds were written with it.
#include <argon2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "archive/EntryTable.h"
#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "base/Exception.h"
#include "dad/writer/WriterCrypto.h"
#include "fuzz/EntryWalkInput.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ByteOrder.h"

namespace {

std::optional<int32_t> EntryCountOf(TMainForm& form) {
  try {
    return FindEntryTable(form).EntryCount;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

dad::Sha256Digest Hmac(const dad::Sha256Digest& key, const std::string& message) {
  dad::HmacSha256 mac(key.data(), key.size());
  mac.Update(message.data(), message.size());
  return mac.Finish();
}

std::string Text(const dad::Sha256Digest& digest) { return std::string(digest.begin(), digest.end()); }

std::string Word(int32_t value) {
  uint8_t bytes[4];
  StoreLe32(bytes, static_cast<uint32_t>(value));
  return std::string(bytes, bytes + 4);
}

// Argon2id by libargon2, its lanes filled on this thread: threads of its own
// for each slice would cost more than the rest of an execution.
dad::Sha256Digest Master(const TKdfRecord& record, const std::string& password) {
  dad::Sha256Digest master{};
  std::string secret = password;
  std::array<uint8_t, kSaltSize> salt = record.Salt;
  argon2_context context{};
  context.out = master.data();
  context.outlen = master.size();
  context.pwd = reinterpret_cast<uint8_t*>(secret.data());
  context.pwdlen = static_cast<uint32_t>(secret.size());
  context.salt = salt.data();
  context.saltlen = salt.size();
  context.t_cost = record.Passes;
  context.m_cost = record.MemoryKiB;
  context.lanes = record.Lanes;
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.flags = ARGON2_DEFAULT_FLAGS;
  fuzz::Require(argon2_ctx(&context, Argon2_id) == ARGON2_OK, "libargon2 derives within the bounds");
  return master;
}

struct TFormatKeys {
  dad::Sha256Digest Cipher, Tag, Iv, Check;
};

// HKDF-SHA256 without a salt; each key is one block of Expand.
TFormatKeys SplitMaster(const dad::Sha256Digest& master) {
  const dad::Sha256Digest prk = Hmac(dad::Sha256Digest{}, Text(master));
  const auto expand = [&prk](const std::string& info) { return Hmac(prk, info + '\x01'); };
  return {expand("ombrix cipher key"), expand("ombrix tag key"), expand("ombrix iv key"), expand("ombrix check key")};
}

bool SameKeys(const TEntryKeys& keys, const TFormatKeys& format) {
  return std::equal(keys.Cipher.begin(), keys.Cipher.end(), format.Cipher.begin()) && keys.Tag == format.Tag &&
         keys.Iv == format.Iv && keys.Check == format.Check;
}

// The verdict by the format, with the keys when they match.
TKeyVerdict FormatVerdict(TMainForm& form, TFormatKeys& keys) {
  const std::optional<TKdfRecord> record = ReadKdfRecord(form);
  const std::optional<int32_t> entryCount = EntryCountOf(form);
  if (!record || !entryCount) return TKeyVerdict::Refused;
  if (Argon2ParameterProblem({record->MemoryKiB, record->Passes, record->Lanes})) return TKeyVerdict::Refused;
  keys = SplitMaster(Master(*record, form.Password));
  const std::string label = "ombrix password check";
  const int32_t magic = form.Trailer.SetupMode ? DAD_MAGIC_HARDENED_SETUP : DAD_MAGIC_HARDENED_PLAIN;
  for (const std::string& checked : {label + Word(*entryCount) + Word(magic), label}) {
    const dad::Sha256Digest check = Hmac(keys.Check, checked);
    if (std::equal(check.begin(), check.end(), record->CheckValue.begin())) return TKeyVerdict::Match;
  }
  return TKeyVerdict::Mismatch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (!fuzz::CapKdfCost(file)) return 0;
  TMainForm form;
  fuzz::OpenInMemory(form, file);
  if (ReadTrailer(form) != TTrailerFault::None || !form.Trailer.Hardened) return 0;
  form.Password = fuzz::kWalkPassword;

  const TKeyVerdict verdict = UnlockArchive(form);
  fuzz::Require(verdict != TKeyVerdict::OutOfMemory && verdict != TKeyVerdict::Stopped,
                "a derivation within the cap has its memory and runs to its end");
  TFormatKeys keys;
  fuzz::Require(verdict == FormatVerdict(form, keys), "the check's verdict is the format's");
  if (verdict == TKeyVerdict::Match)
    fuzz::Require(SameKeys(form.HardenedKeys, keys), "a match gives the format's keys");
  return 0;
}
