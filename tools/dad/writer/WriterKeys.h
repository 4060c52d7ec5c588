// The writer's keys: today's key block of the password, or the hardened
// form's keys derived with Argon2id and split with HKDF-SHA256, over the
// primitives of WriterCrypto.h. The derivation is written out here from
// docs/format.md, apart from the extractor's (archive/EntryKeys.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dad/writer/WriterCrypto.h"
#include "dad/writer/WriterTypes.h"

namespace dad {

using MacKey = std::array<uint8_t, 32>;

struct WriterKeys {
  AesKey cipher{};
  bool hardened = false;
  MacKey tag{}, iv{}, check{};
};

WriterKeys PlainKeys(const std::string& password);
WriterKeys HardenedKeys(const std::string& password, const HardenedSpec& spec, const Salt& salt);

// The IV of an entry's name (kind 0) or body (kind 1); zero in today's form.
AesIv EntryIv(const WriterKeys& keys, uint8_t kind, int32_t index);
// The 60 bytes of the KDF record, whose check value binds the EntryCount and
// the magic as stored.
Bytes KdfRecord(const WriterKeys& keys, const HardenedSpec& spec, const Salt& salt, int32_t entryCount, int32_t magic);

}  // namespace dad
