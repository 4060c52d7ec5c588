/*
 * Derives the hardened form's keys and values. SplitMasterKey extracts one pseudorandom key from
 * the master key with HKDF and expands four separate keys from it, each under its own label.
 * CheckValueOf and EarlierCheckValueOf take an HMAC under the check key, and EntryIv takes one
 * under the Iv key to get a per-entry IV, which is zero in today's form.
 */
#include "archive/EntryKeys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/Hkdf.h"
#include "crypto/HmacSha256.h"
#include "platform/ByteOrder.h"

namespace {

// Copies the expanded bytes for `size` into out, so out must hold `size` bytes.
void Expand(const TSha256Digest& pseudoRandomKey, const std::string& info, uint8_t* out, size_t size) {
  const std::vector<uint8_t> bytes = HkdfExpand(pseudoRandomKey, info, size);
  std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace

// Extract without a salt: the Argon2id output is already uniform and salted.
TEntryKeys SplitMasterKey(const uint8_t* master) {
  const TSha256Digest pseudoRandomKey = HkdfExtract({}, master, kMasterKeySize);
  TEntryKeys keys;
  keys.Authenticated = true;
  Expand(pseudoRandomKey, "ombrix cipher key", keys.Cipher.data(), keys.Cipher.size());
  Expand(pseudoRandomKey, "ombrix tag key", keys.Tag.data(), keys.Tag.size());
  Expand(pseudoRandomKey, "ombrix iv key", keys.Iv.data(), keys.Iv.size());
  Expand(pseudoRandomKey, "ombrix check key", keys.Check.data(), keys.Check.size());
  return keys;
}

TSha256Digest CheckValueOf(const TEntryKeys& keys, int32_t entryCount, int32_t magic) {
  // The minus one drops the label's terminating zero, so only its characters are hashed.
  std::vector<uint8_t> input(kCheckLabel, kCheckLabel + sizeof kCheckLabel - 1);
  // EntryCount and then magic are each appended as 4 little-endian bytes after the label.
  for (int32_t word : {entryCount, magic}) {
    uint8_t bytes[4];
    StoreLe32(bytes, static_cast<uint32_t>(word));
    input.insert(input.end(), bytes, bytes + sizeof bytes);
  }
  return THmacSha256::Of(keys.Check.data(), keys.Check.size(), input.data(), input.size());
}

TSha256Digest EarlierCheckValueOf(const TEntryKeys& keys) {
  return THmacSha256::Of(keys.Check.data(), keys.Check.size(), kCheckLabel, sizeof kCheckLabel - 1);
}

TAesBlock EntryIv(const TEntryKeys& keys, TCipherText kind, int32_t index) {
  TAesBlock iv{};
  if (!keys.Authenticated) return iv;
  // Byte 0 is the kind and bytes 1..4 are the index in little-endian order; for example, the body
  // of entry 2 hashes 01 02 00 00 00.
  uint8_t input[5] = {static_cast<uint8_t>(kind)};
  StoreLe32(input + 1, static_cast<uint32_t>(index));
  const TSha256Digest mac = THmacSha256::Of(keys.Iv.data(), keys.Iv.size(), input, sizeof input);
  // Keeps only the first 16 bytes of the 32-byte HMAC, one AES block.
  std::copy(mac.begin(), mac.begin() + iv.size(), iv.begin());
  return iv;
}
