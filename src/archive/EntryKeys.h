// The keys names and bodies are read with. Today's form: the key block of the
// password, zero IVs, no tags. The hardened form: four keys split by
// HKDF-SHA256 from the Argon2id output (docs/format.md), IVs derived per
// entry, and a tag over every entry.
#pragma once

#include <array>
#include <cstdint>

#include "crypto/Aes.h"
#include "crypto/Sha256.h"

using TMacKey = std::array<uint8_t, 32>;

struct TEntryKeys {
  TAesKey Cipher{};
  bool Authenticated = false;  // the hardened form
  TMacKey Tag{}, Iv{}, Check{};
  int32_t TaggedEntryCount = 0;  // the EntryCount every tag binds, as the password check read it
};

// The length of Argon2id's output.
constexpr int kMasterKeySize = 32;
TEntryKeys SplitMasterKey(const uint8_t* master);

// The check value: the HMAC under the check key of a fixed label, the
// archive's EntryCount and its magic, so that a table emptied or cut short and
// a plain archive turned into a setup one fail the password check.
constexpr char kCheckLabel[] = "ombrix password check";
TSha256Digest CheckValueOf(const TEntryKeys& keys, int32_t entryCount, int32_t magic);
// The check value of hardened archives written before it took the EntryCount
// and the magic: the label's HMAC alone. Such archives stay readable; a newer
// one cannot be passed off as one, its stored value being the other.
TSha256Digest EarlierCheckValueOf(const TEntryKeys& keys);

enum class TCipherText : uint8_t { Name = 0, Body = 1 };
// The IV of entry `index`'s name or body: zero in today's form, else the first
// 16 bytes of HMAC-SHA256(Iv key, kind byte || index as 32-bit LE).
TAesBlock EntryIv(const TEntryKeys& keys, TCipherText kind, int32_t index);
