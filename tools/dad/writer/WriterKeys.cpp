/*
 * Derives the writer's keys from a password. The plain form takes only the cipher key, from
 * KeyFromPassword. The hardened form runs Argon2id over the password and salt, applies
 * HKDF-Extract with an all-zero salt, then expands four independent 32-byte keys under distinct
 * labels. EntryIv uses the iv key to give each entry its own IV, and KdfRecord uses the check key
 * to build the stored record a reader verifies the password against.
 */
#include "dad/writer/WriterKeys.h"

#include <algorithm>

#include "dad/writer/WriterCodecs.h"

namespace dad {

namespace {

// One-shot HMAC-SHA256 of a single buffer under the given key.
Sha256Digest Hmac(const uint8_t* key, size_t keySize, const void* data, size_t size) {
  HmacSha256 mac(key, keySize);
  mac.Update(data, size);
  return mac.Finish();
}

// HKDF-Expand (RFC 5869) for one hash length: T(1) = HMAC(PRK, info || 0x01).
MacKey ExpandOne(const Sha256Digest& pseudoRandomKey, const std::string& info) {
  // Only T(1) is needed because each key is exactly one SHA-256 output long, so the counter byte
  // is always 1.
  std::string message = info;
  message.push_back('\x01');
  return Hmac(pseudoRandomKey.data(), pseudoRandomKey.size(), message.data(), message.size());
}

// Little-endian, low byte first: 0x01020304 appends 04 03 02 01.
void AppendWord(Bytes& bytes, uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

}  // namespace

// Leaves hardened false and tag, iv and check all zero, so EntryIv yields the zero IV for this
// form.
WriterKeys PlainKeys(const std::string& password) {
  WriterKeys keys;
  keys.cipher = KeyFromPassword(password);
  return keys;
}

WriterKeys HardenedKeys(const std::string& password, const HardenedSpec& spec, const Salt& salt) {
  const Sha256Digest master = Argon2idTag(spec.memoryKiB, spec.passes, spec.lanes, password, salt.data(), salt.size());
  // HKDF-Extract without a salt: the RFC's HashLen zero bytes as the key.
  const uint8_t zeros[32] = {};
  const Sha256Digest pseudoRandomKey = Hmac(zeros, sizeof zeros, master.data(), master.size());
  WriterKeys keys;
  keys.hardened = true;
  // Each label gives an unrelated key from the same PRK, and changing any label string changes
  // that key for every archive written with it.
  keys.cipher = ExpandOne(pseudoRandomKey, "ombrix cipher key");
  keys.tag = ExpandOne(pseudoRandomKey, "ombrix tag key");
  keys.iv = ExpandOne(pseudoRandomKey, "ombrix iv key");
  keys.check = ExpandOne(pseudoRandomKey, "ombrix check key");
  return keys;
}

AesIv EntryIv(const WriterKeys& keys, uint8_t kind, int32_t index) {
  AesIv iv{};
  if (!keys.hardened) return iv;
  // Five bytes, the kind then the index little-endian: kind 1, index 3 gives 01 03 00 00 00, and
  // the IV is the first iv.size() bytes of its HMAC.
  Bytes input{kind};
  AppendWord(input, static_cast<uint32_t>(index));
  const Sha256Digest mac = Hmac(keys.iv.data(), keys.iv.size(), input.data(), input.size());
  std::copy(mac.begin(), mac.begin() + iv.size(), iv.begin());
  return iv;
}

Bytes KdfRecord(const WriterKeys& keys, const HardenedSpec& spec, const Salt& salt, int32_t entryCount, int32_t magic) {
  // Layout is 16 salt bytes, then memoryKiB, passes and lanes as three 4-byte words, then the
  // 32-byte check: 16 + 12 + 32 = 60.
  Bytes record(salt.begin(), salt.end());
  AppendWord(record, spec.memoryKiB);
  AppendWord(record, spec.passes);
  AppendWord(record, spec.lanes);
  static const char kLabel[] = "ombrix password check";
  // The label's terminating NUL is left out of the checked bytes.
  Bytes checked(kLabel, kLabel + sizeof kLabel - 1);
  // The newer check appends EntryCount and magic after the label, so a record copied onto an
  // archive with other values no longer verifies.
  if (!spec.earlierCheckValue) {
    AppendWord(checked, static_cast<uint32_t>(entryCount));
    AppendWord(checked, static_cast<uint32_t>(magic));
  }
  const Sha256Digest check = Hmac(keys.check.data(), keys.check.size(), checked.data(), checked.size());
  record.insert(record.end(), check.begin(), check.end());
  return record;
}

}  // namespace dad
