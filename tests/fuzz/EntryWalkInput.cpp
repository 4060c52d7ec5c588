/*
 * Builds the fixed trailer that follows each entry-walk fuzz input, and derives the hardened
 * walk's keys. In the hardened form the trailer holds the salt, the cost as three little-endian
 * words and a zeroed check value; in the plain form it holds the password digest. HardenedWalkKeys
 * caches one derivation per process, and that derivation aborts the run unless the extractor's
 * keys equal the writer's.
 */
#include "fuzz/EntryWalkInput.h"

#include <algorithm>

#include "archive/Format.h"
#include "archive/PasswordCheck.h"
#include "crypto/Argon2id.h"
#include "dad/writer/WriterKeys.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ByteOrder.h"

namespace fuzz {

namespace {

// Grows the vector first so the four little-endian bytes land in the new tail.
void PutWord(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  StoreLe32(&bytes[bytes.size() - 4], value);
}

// The Argon2id derivation here is the extractor's. Comparing its split keys with the writer's
// HardenedKeys makes any disagreement, or a failed derivation, end the run.
TEntryKeys DeriveHardenedWalkKeys() {
  TArgon2Input input;
  input.Password = kWalkPassword;
  input.Salt.assign(kWalkSalt.begin(), kWalkSalt.end());
  uint8_t master[kMasterKeySize];
  Require(Argon2id({kWalkMemoryKiB, kWalkPasses, kWalkLanes}, input, master, sizeof master) == TArgon2Result::Done,
          "the walk's keys are derived");
  const TEntryKeys keys = SplitMasterKey(master);

  dad::HardenedSpec spec;
  spec.memoryKiB = kWalkMemoryKiB;
  spec.passes = kWalkPasses;
  spec.lanes = kWalkLanes;
  const dad::WriterKeys writer = dad::HardenedKeys(kWalkPassword, spec, kWalkSalt);
  Require(std::equal(keys.Cipher.begin(), keys.Cipher.end(), writer.cipher.begin()) && keys.Tag == writer.tag &&
              keys.Iv == writer.iv && keys.Check == writer.check,
          "the extractor derives the writer's keys");
  return keys;
}

}  // namespace

std::vector<uint8_t> WalkTrailer(bool hardened) {
  std::vector<uint8_t> trailer;
  if (hardened) {
    trailer.assign(kWalkSalt.begin(), kWalkSalt.end());
    // The three words follow the 16-byte salt, so the check value starts at 16 + 12 = 28, which is
    // kWalkCheckValueAt.
    for (uint32_t word : {kWalkMemoryKiB, kWalkPasses, kWalkLanes}) PutWord(trailer, word);
    trailer.resize(trailer.size() + kWalkCheckValueSize, 0);
  } else {
    TMainForm form;
    HashPassword(form, kWalkPassword);
    trailer.assign(form.PasswordDigest.begin(), form.PasswordDigest.end());
  }
  for (int i = 0; i < 3; ++i) PutWord(trailer, 0);   // notice, caption, URL: absent
  trailer.resize(trailer.size() + 2 * 16 + 100, 0);  // info and logo headers, appearance
  PutWord(trailer, static_cast<uint32_t>(hardened ? DAD_MAGIC_HARDENED_PLAIN : DAD_MAGIC_PLAIN));
  return trailer;
}

const TEntryKeys& HardenedWalkKeys() {
  // The function-local static runs the derivation only on the first call.
  static const TEntryKeys keys = DeriveHardenedWalkKeys();
  return keys;
}

}  // namespace fuzz
