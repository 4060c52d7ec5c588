// Our Argon2id, BLAKE2b, SHA-256, HMAC and HKDF against Debian's libargon2 and
// OpenSSL, on random inputs and parameters.
#include <argon2.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Hex.h"
#include "Sha256PathTest.h"
#include "crypto/Argon2id.h"
#include "crypto/Blake2b.h"
#include "crypto/Hkdf.h"
#include "crypto/HmacSha256.h"
#include "crypto/Sha256.h"
#include "support/Noise.h"

namespace {

// Returns `size` bytes of whatever the noise source writes, possibly including zero bytes, so
// every length below is taken from size() rather than from a terminator.
std::string RandomText(NoiseSource& random, size_t size) {
  std::string text(size, '\0');
  random.Fill(text);
  return text;
}

// Forty trials, each drawing its own password, salt, optional extra input, lane count, memory,
// passes and tag size, then comparing our tag with libargon2's for the same context.
TEST(Argon2idVersusLibargon2, AgreesForRandomInputsAndParameters) {
  NoiseSource random(9106);
  for (int trial = 0; trial < 40; ++trial) {
    TArgon2Input input;
    // The password may be empty: 0 to 79 bytes.
    input.Password = RandomText(random, random.Below(80));
    // The salt is always between 8 and 47 bytes.
    input.Salt = RandomText(random, 8 + random.Below(40));
    // Trials 1, 5, 9, … add a secret and trials 2, 6, 10, … add associated data; the other trials
    // use neither, and no trial uses both.
    if (trial % 4 == 1) input.Secret = RandomText(random, 1 + random.Below(32));
    if (trial % 4 == 2) input.Associated = RandomText(random, 1 + random.Below(32));
    const uint32_t lanes = 1 + random.Below(4);
    // Memory starts at 8 KiB per lane, so the m >= 8 * lanes rule always holds. For example, 3
    // lanes give 24 to 623 KiB. Passes run from 1 to 4.
    const TArgon2Parameters p{8 * lanes + random.Below(600), 1 + random.Below(4), lanes};
    // Trials 0, 5, 10, … ask for a tag of 4 to 203 bytes, which covers short tags and tags longer
    // than one 64-byte BLAKE2b output; the rest use 32 bytes.
    const size_t tagSize = trial % 5 == 0 ? 4 + random.Below(200) : 32;

    std::vector<uint8_t> ours(tagSize), theirs(tagSize);
    ASSERT_EQ(Argon2id(p, input, ours.data(), tagSize), TArgon2Result::Done);
    // Value-initialised, so the allocation callbacks and flags are null or zero and libargon2 uses
    // its defaults.
    argon2_context context{};
    context.out = theirs.data();
    context.outlen = static_cast<uint32_t>(tagSize);
    context.pwd = reinterpret_cast<uint8_t*>(input.Password.data());
    context.pwdlen = static_cast<uint32_t>(input.Password.size());
    context.salt = reinterpret_cast<uint8_t*>(input.Salt.data());
    context.saltlen = static_cast<uint32_t>(input.Salt.size());
    context.secret = reinterpret_cast<uint8_t*>(input.Secret.data());
    context.secretlen = static_cast<uint32_t>(input.Secret.size());
    context.ad = reinterpret_cast<uint8_t*>(input.Associated.data());
    context.adlen = static_cast<uint32_t>(input.Associated.size());
    context.t_cost = p.Passes;
    context.m_cost = p.MemoryKiB;
    // The threads value equals the lane count; it only sets how many lanes run at once.
    context.lanes = context.threads = p.Lanes;
    // Version 0x13, which the code expects our implementation to produce.
    context.version = ARGON2_VERSION_13;
    ASSERT_EQ(argon2_ctx(&context, Argon2_id), ARGON2_OK);
    EXPECT_EQ(ToHex(ours), ToHex(theirs))
        << "m=" << p.MemoryKiB << " t=" << p.Passes << " p=" << p.Lanes << " tag " << tagSize;
  }
}

// The default memory of hardened packages (64 MiB, one lane), in one pass.
TEST(Argon2idVersusLibargon2, AgreesAtThePackageDefault) {
  // A 28-byte password and 16 bytes of 0x5a as salt.
  const std::string password = "correct horse battery staple", salt(16, '\x5a');
  uint8_t ours[32], theirs[32];
  ASSERT_EQ(Argon2id({65536, 1, 1}, {password, salt, "", ""}, ours, 32), TArgon2Result::Done);
  // In argon2id_hash_raw the order is passes, memory in KiB, then lanes, so this is the same 1
  // pass over 65536 KiB in 1 lane.
  ASSERT_EQ(argon2id_hash_raw(1, 65536, 1, password.data(), password.size(), salt.data(), salt.size(), theirs, 32),
            ARGON2_OK);
  EXPECT_EQ(ToHex(ours, 32), ToHex(theirs, 32));
}

// Every input size from 0 to 400 bytes, which crosses the 128-byte BLAKE2b block three times.
TEST(Blake2bVersusOpenSsl, AgreesForInputsOf0To400Bytes) {
  NoiseSource random(7693);
  for (size_t size = 0; size <= 400; ++size) {
    const std::string input = RandomText(random, size);
    TBlake2b hash(64);
    // The pieces are 1 + size % 131 bytes. Size 130 goes in one piece, size 131 goes byte by byte,
    // and size 200 goes as 70, 70, 60. Size 0 makes no Update call at all.
    for (size_t at = 0; at < size; at += 1 + size % 131)
      hash.Update(input.data() + at, std::min<size_t>(1 + size % 131, size - at));
    uint8_t ours[64], theirs[64];
    unsigned int length = 0;
    hash.Finish(ours);
    // OpenSSL's BLAKE2b-512 in one call, to compare with our 64-byte output.
    EVP_Digest(input.data(), size, theirs, &length, EVP_blake2b512(), nullptr);
    EXPECT_EQ(ToHex(ours, 64), ToHex(theirs, 64)) << size;
  }
}

std::string OpenSslSha256Hex(const std::vector<uint8_t>& message) {
  uint8_t digest[32];
  unsigned int length = 0;
  EVP_Digest(message.data(), message.size(), digest, &length, EVP_sha256(), nullptr);
  return ToHex(digest, length);
}

// The message in pieces of `piece` bytes, the last one shorter.
std::string Sha256HexInPieces(const std::vector<uint8_t>& message, size_t piece) {
  // If piece is at least the message size, the whole message goes in one call; an empty message
  // makes no Update call.
  TSha256 hash;
  for (size_t at = 0; at < message.size(); at += piece) {
    hash.Update(message.data() + at, std::min(piece, message.size() - at));
  }
  const TSha256Digest digest = hash.Finish();
  return ToHex(digest.data(), digest.size());
}

// Each TEST_P below runs once for the plain SHA-256 path and once for the hardware path.
class Sha256VersusOpenSsl : public Sha256PathTest {};
INSTANTIATE_TEST_SUITE_P(Path, Sha256VersusOpenSsl, ::testing::Values(Sha256Path::Plain, Sha256Path::Hardware),
                         Sha256PathName);

// Lengths on each side of the padding's spill into a second block (55/56) and
// of block ends, fed in every piece size up to two blocks and more: a piece
// that fills the buffered tail, then whole blocks hashed where the caller holds
// them, at any alignment. The message is its own allocation, so ASan sees a
// read past its end.
TEST_P(Sha256VersusOpenSsl, AgreesForEveryPieceSizeAroundBlockBoundaries) {
  NoiseSource random(256);
  const size_t lengths[] = {0,   1,   55,  56,  57,  63,  64,  65,   119,  120,
                            121, 127, 128, 129, 191, 192, 193, 1023, 1024, 1089};
  for (size_t length : lengths) {
    std::vector<uint8_t> message(length);
    random.Fill(message);
    const std::string expected = OpenSslSha256Hex(message);
    // Piece sizes from 1 to 130 include 63, 64 and 65, and go past two whole 64-byte blocks.
    for (size_t piece = 1; piece <= 130; ++piece) {
      ASSERT_EQ(Sha256HexInPieces(message, piece), expected) << length << " bytes in pieces of " << piece;
    }
    // A piece of length + 1 feeds the message in one call, or in no call when it is empty.
    ASSERT_EQ(Sha256HexInPieces(message, length + 1), expected) << length << " bytes whole";
    // One byte first leaves a 1-byte buffered tail, so the rest arrives one byte off every block
    // boundary.
    if (length > 1) {
      TSha256 hash;
      hash.Update(message.data(), 1);
      hash.Update(message.data() + 1, length - 1);
      const TSha256Digest digest = hash.Finish();
      ASSERT_EQ(ToHex(digest.data(), digest.size()), expected) << length << " bytes, one then the rest";
    }
  }
}

class Sha256HmacHkdfVersusOpenSsl : public Sha256PathTest {};
INSTANTIATE_TEST_SUITE_P(Path, Sha256HmacHkdfVersusOpenSsl, ::testing::Values(Sha256Path::Plain, Sha256Path::Hardware),
                         Sha256PathName);

TEST_P(Sha256HmacHkdfVersusOpenSsl, AgreeForRandomInputs) {
  NoiseSource random(180);
  // Keys of 0 to 149 bytes cross HMAC's 64-byte block size, which is the point where the key is
  // hashed first.
  for (int trial = 0; trial < 300; ++trial) {
    const std::string key = RandomText(random, random.Below(150)), data = RandomText(random, random.Below(300));
    const TSha256Digest digest = TSha256::Of(data.data(), data.size());
    // The buffer is reused for both the SHA-256 and the HMAC result, and only the first 32 bytes
    // are compared.
    uint8_t theirs[64];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), theirs, &length, EVP_sha256(), nullptr);
    EXPECT_EQ(ToHex(digest.data(), 32), ToHex(theirs, 32));

    const TSha256Digest tag = THmacSha256::Of(key.data(), key.size(), data.data(), data.size());
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const uint8_t*>(data.data()),
         data.size(), theirs, &length);
    EXPECT_EQ(ToHex(tag.data(), 32), ToHex(theirs, 32));

    // The HKDF salt reuses the key's bytes, and the data serves as input key material.
    const std::vector<uint8_t> salt(key.begin(), key.end());
    // 1 to 200 bytes of output, which needs up to seven 32-byte expand blocks.
    const size_t outputSize = 1 + random.Below(200);
    const std::vector<uint8_t> ours =
        HkdfExpand(HkdfExtract(salt, reinterpret_cast<const uint8_t*>(data.data()), data.size()), "info", outputSize);
    std::vector<uint8_t> standard(outputSize);
    size_t standardSize = outputSize;
    // OpenSSL's HKDF context defaults to extract-then-expand, which matches the two-step call
    // above.
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    ASSERT_EQ(EVP_PKEY_derive_init(context), 1);
    EVP_PKEY_CTX_set_hkdf_md(context, EVP_sha256());
    EVP_PKEY_CTX_set1_hkdf_salt(context, salt.data(), static_cast<int>(salt.size()));
    EVP_PKEY_CTX_set1_hkdf_key(context, reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
    EVP_PKEY_CTX_add1_hkdf_info(context, reinterpret_cast<const uint8_t*>("info"), 4);
    // standardSize is passed in as the wanted length and comes back as the length written.
    ASSERT_EQ(EVP_PKEY_derive(context, standard.data(), &standardSize), 1);
    EVP_PKEY_CTX_free(context);
    EXPECT_EQ(ToHex(ours), ToHex(standard));
  }
}

}  // namespace
