#include "crypto/Aes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "AesPathTest.h"
#include "Hex.h"
#include "crypto/AesTables.h"
#include "crypto/DecryptStream.h"
#include "support/Noise.h"

namespace {

uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1) {
    if (b & 1) product ^= a;
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
  }
  return product;
}

uint8_t RotateByte(uint8_t b, int bits) { return static_cast<uint8_t>((b << bits) | (b >> (8 - bits))); }

// A wrong table word hides from most test vectors, so each entry is checked
// against its definition: the multiplicative inverse plus the affine map.
TEST(AesTables, AgreeWithTheirDefinitionInGF256) {
  using namespace aes_tables;
  for (int x = 0; x < 256; ++x) {
    uint8_t inverse = 0;
    for (int y = 1; y < 256 && x != 0; ++y) {
      if (Multiply(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) inverse = y;
    }
    const uint8_t s = inverse ^ RotateByte(inverse, 1) ^ RotateByte(inverse, 2) ^ RotateByte(inverse, 3) ^
                      RotateByte(inverse, 4) ^ 0x63;
    ASSERT_EQ(kSBox[x], s) << x;
    ASSERT_EQ(kInverseSBox[s], uint32_t(x)) << x;
  }
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = static_cast<uint8_t>(kInverseSBox[x]);
    const uint32_t expected =
        Multiply(0x0E, s) | Multiply(0x09, s) << 8 | Multiply(0x0D, s) << 16 | uint32_t{Multiply(0x0B, s)} << 24;
    ASSERT_EQ(kDecryptTable[x], expected) << x;
  }
  uint8_t rc = 1;
  for (int i = 0; i < 10; ++i, rc = Multiply(rc, 2)) EXPECT_EQ(kRoundConstants[i], rc) << i;
}

TAesKey KeyFromHex(const std::string& hex) {
  TAesKey key;
  const std::vector<uint8_t> bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

// FIPS-197 appendix A.3: the last round key of the 256-bit expansion, w56..w59,
// held in memory order.
TEST(BuildKeySchedule, ExpandsTheFips197Key) {
  TKeySchedule schedule;
  BuildKeySchedule(KeyFromHex("603deb1015ca71be2b73aef0857d7781"
                              "1f352c073b6108d72d9810a30914dff4"),
                   schedule);
  uint8_t last[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) last[4 * i + j] = static_cast<uint8_t>(schedule[56 + i] >> (8 * j));
  }
  EXPECT_EQ(ToHex(last, 16), "fe4890d1e6188d0b046df344706c631e");
}

// Every AES case below runs on both paths.
class AesKnownAnswers : public AesPathTest {};
INSTANTIATE_TEST_SUITE_P(Path, AesKnownAnswers, ::testing::Values(AesPath::Table, AesPath::Hardware), AesPathName);

// FIPS-197 appendix C.3 (AES-256 inverse cipher example): one block, zero IV.
TEST_P(AesKnownAnswers, DecryptsTheFips197Example) {
  TKeySchedule schedule;
  BuildKeySchedule(KeyFromHex("000102030405060708090a0b0c0d0e0f"
                              "101112131415161718191a1b1c1d1e1f"),
                   schedule);
  InvertKeySchedule(schedule);
  std::vector<uint8_t> data = FromHex("8ea2b7ca516745bfeafc49904b496089");
  uint8_t chain[16] = {};
  DecryptCbcBlocks(schedule, chain, data.data(), 1);
  EXPECT_EQ(ToHex(data), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(ToHex(chain, 16), "8ea2b7ca516745bfeafc49904b496089");
}

std::vector<uint8_t> DecryptAll(const std::vector<uint8_t>& ciphertext, const TAesKey& key, const TAesBlock& iv) {
  TMemoryStream source, dest;
  source.Write(ciphertext.data(), static_cast<int32_t>(ciphertext.size()));
  DecryptStream(source, 0, key, iv, dest, nullptr);
  return dest.Bytes();
}

// NIST SP 800-38A, F.2.6 CBC-AES256.Decrypt.
const char kSp800Key[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kSp800Ciphertext[] =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
const char kSp800Plaintext[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

TEST_P(AesKnownAnswers, DecryptsTheSp800_38aCbcExample) {
  TAesBlock iv;
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(ToHex(DecryptAll(FromHex(kSp800Ciphertext), KeyFromHex(kSp800Key), iv)), kSp800Plaintext);
}

TEST_P(AesKnownAnswers, IvChangesOnlyTheFirstBlock) {
  const TAesKey key = KeyFromHex(kSp800Key);
  TAesBlock iv;
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<uint8_t>(0xA0 + i);
  const std::vector<uint8_t> withZero = DecryptAll(FromHex(kSp800Ciphertext), key, TAesBlock{});
  const std::vector<uint8_t> withIv = DecryptAll(FromHex(kSp800Ciphertext), key, iv);
  ASSERT_EQ(withIv.size(), 64u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(withIv[i], withZero[i] ^ iv[i]) << i;
  EXPECT_TRUE(std::equal(withIv.begin() + 16, withIv.end(), withZero.begin() + 16));
}

// 1 to 17 blocks (below, at and past the 4, 8 or 16 blocks that the hardware
// path decrypts side by side), decrypted whole on the table path and then on
// the path under test in two calls split at every block: the chain carries over
// as if one call had run.
TEST_P(AesKnownAnswers, ChainsAcrossCallsForOddBlockCounts) {
  NoiseSource random(17);
  TAesKey key;
  random.Fill(key);
  TKeySchedule schedule;
  BuildKeySchedule(key, schedule);
  InvertKeySchedule(schedule);
  for (int blocks = 1; blocks <= 17; ++blocks) {
    std::vector<uint8_t> ciphertext(16 * blocks);
    random.Fill(ciphertext);
    uint8_t iv[16];
    random.Fill(iv);

    SetAesPath(AesPath::Table);
    std::vector<uint8_t> expected = ciphertext;
    uint8_t chain[16];
    std::copy_n(iv, 16, chain);
    DecryptCbcBlocks(schedule, chain, expected.data(), blocks);
    SetAesPath(GetParam());

    for (int split = 0; split <= blocks; ++split) {
      std::vector<uint8_t> data = ciphertext;
      std::copy_n(iv, 16, chain);
      DecryptCbcBlocks(schedule, chain, data.data(), split);
      DecryptCbcBlocks(schedule, chain, data.data() + 16 * split, blocks - split);
      ASSERT_EQ(ToHex(data), ToHex(expected)) << blocks << " blocks split at " << split;
      ASSERT_EQ(ToHex(chain, 16), ToHex(&ciphertext[16 * (blocks - 1)], 16));
    }
  }
}

}  // namespace
