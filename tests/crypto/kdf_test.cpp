// The hardened form's primitives against their published known answers:
// SHA-256 (FIPS 180-4 examples), HMAC-SHA256 (RFC 4231), HKDF (RFC 5869),
// BLAKE2b (RFC 7693 appendix A) and Argon2id (RFC 9106, 5.3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hex.h"
#include "Sha256PathTest.h"
#include "crypto/Argon2id.h"
#include "crypto/Blake2b.h"
#include "crypto/Hkdf.h"
#include "crypto/HmacSha256.h"
#include "crypto/Sha256.h"

namespace {

std::string Repeated(char c, size_t count) { return std::string(count, c); }

// Hashes the whole message in one call through TSha256::Of.
std::string Sha256Hex(const std::string& message) {
  const TSha256Digest digest = TSha256::Of(message.data(), message.size());
  return ToHex(digest.data(), digest.size());
}

class Sha256 : public Sha256PathTest {};
INSTANTIATE_TEST_SUITE_P(Path, Sha256, ::testing::Values(Sha256Path::Plain, Sha256Path::Hardware), Sha256PathName);

// The million a's go in one call: 15625 blocks straight from the caller's memory.
TEST_P(Sha256, KnownAnswers) {
  // The 56-byte message leaves too little room in its block for the padding and length, so padding
  // spills into a second block.
  struct Case {
    std::string message, digest;
  } const cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {Repeated('a', 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The message size labels failures, since printing the million-byte message would be unreadable.
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.message), c.digest) << c.message.size() << " bytes";
}

// Fed in pieces of every size, the digest is that of the whole.
TEST_P(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string message;
  // 300 bytes of i * 7 + 3, each converted to char, so the values wrap past 255.
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 7 + 3);
  const std::string whole = Sha256Hex(message);
  for (size_t piece = 1; piece <= 130; ++piece) {
    TSha256 hash;
    for (size_t at = 0; at < message.size(); at += piece)
      hash.Update(message.data() + at, std::min(piece, message.size() - at));
    const TSha256Digest digest = hash.Finish();
    EXPECT_EQ(ToHex(digest.data(), digest.size()), whole) << "pieces of " << piece;
  }
}

class HmacSha256 : public Sha256PathTest {};
INSTANTIATE_TEST_SUITE_P(Path, HmacSha256, ::testing::Values(Sha256Path::Plain, Sha256Path::Hardware), Sha256PathName);

// In the last case the 131-byte key is longer than the 64-byte block, so it is hashed before use.
TEST_P(HmacSha256, Rfc4231) {
  struct Case {
    std::string key, data, tag;
  } const cases[] = {
      {Repeated('\x0b', 20), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {Repeated('\xaa', 20), Repeated('\xdd', 50), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {Repeated('\xaa', 131), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases) {
    const TSha256Digest tag = THmacSha256::Of(c.key.data(), c.key.size(), c.data.data(), c.data.size());
    EXPECT_EQ(ToHex(tag.data(), tag.size()), c.tag) << c.data;
  }
}

// Sets each of the 32 positions to 0x80 in turn and restores it, so a difference at any single
// byte must be caught.
TEST(TagsEqual, FindsAnyDifference) {
  uint8_t a[32] = {}, b[32] = {};
  EXPECT_TRUE(TagsEqual(a, b, 32));
  for (int i = 0; i < 32; ++i) {
    b[i] = 0x80;
    EXPECT_FALSE(TagsEqual(a, b, 32)) << i;
    b[i] = 0;
  }
}

TEST(Hkdf, Rfc5869) {
  struct Case {
    std::string inputKey, salt, info;
    size_t length;
    std::string pseudoRandomKey, output;
  } const cases[] = {
      {Repeated('\x0b', 22), "000102030405060708090a0b0c", "f0f1f2f3f4f5f6f7f8f9", 42,
       "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5",
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {Repeated('\x0b', 22), "", "", 42, "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04",
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  for (const Case& c : cases) {
    // Salt and info are written as hex and decoded here; the input key is given as raw bytes.
    const std::vector<uint8_t> salt = FromHex(c.salt), info = FromHex(c.info);
    const TSha256Digest prk = HkdfExtract(salt, reinterpret_cast<const uint8_t*>(c.inputKey.data()), c.inputKey.size());
    EXPECT_EQ(ToHex(prk.data(), prk.size()), c.pseudoRandomKey);
    EXPECT_EQ(ToHex(HkdfExpand(prk, std::string(info.begin(), info.end()), c.length)), c.output);
  }
  // 255 * 32 + 1 = 8161 bytes is one byte past the 255 expand blocks HKDF allows, so the result is
  // empty.
  EXPECT_TRUE(HkdfExpand(TSha256Digest{}, "", 255 * 32 + 1).empty());
}

TEST(Blake2b, Rfc7693Abc) {
  TBlake2b hash(64);
  hash.Update("abc", 3);
  uint8_t digest[64];
  hash.Finish(digest);
  EXPECT_EQ(ToHex(digest, 64),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
}

TEST(Argon2id, Rfc9106Vector) {
  TArgon2Input input;
  input.Password = Repeated('\x01', 32);
  input.Salt = Repeated('\x02', 16);
  input.Secret = Repeated('\x03', 8);
  input.Associated = Repeated('\x04', 12);
  uint8_t tag[32];
  // 32 KiB, 3 passes, 4 lanes, with all four inputs set.
  ASSERT_EQ(Argon2id({32, 3, 4}, input, tag, sizeof tag), TArgon2Result::Done);
  EXPECT_EQ(ToHex(tag, 32), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

// Refused before any memory is taken: the memory bound is what a 32-bit
// process can hold, and a fill of zero passes would hash nothing.
TEST(Argon2id, RefusesParametersBeyondTheBounds) {
  // Bounds at and past their limits. The 7 KiB case in one lane and the 31 KiB case in four lanes
  // break the 8 KiB-per-lane minimum (31 < 32).
  const TArgon2Parameters refused[] = {
      {kArgon2MaxMemoryKiB + 1, 1, 1}, {0xFFFFFFFF, 1, 1}, {64, 0, 1}, {64, kArgon2MaxPasses + 1, 1}, {64, 1, 0},
      {4096, 1, kArgon2MaxLanes + 1},  {7, 1, 1},          {31, 1, 4},
  };
  TArgon2Input input;
  input.Salt = Repeated('s', 16);
  uint8_t tag[32];
  for (const TArgon2Parameters& p : refused) {
    EXPECT_NE(Argon2ParameterProblem(p), nullptr) << p.MemoryKiB << " " << p.Passes << " " << p.Lanes;
    EXPECT_EQ(Argon2id(p, input, tag, sizeof tag), TArgon2Result::Refused);
  }
  // The maxima themselves are only checked through Argon2ParameterProblem and are never run, since
  // they would take the largest allowed memory.
  EXPECT_EQ(Argon2ParameterProblem({kArgon2MaxMemoryKiB, kArgon2MaxPasses, kArgon2MaxLanes}), nullptr);
  input.Salt = "short";
  // The parameters are valid, so the refusal comes from the 5-byte salt alone.
  EXPECT_EQ(Argon2id({64, 1, 1}, input, tag, sizeof tag), TArgon2Result::Refused);
}

TEST(Argon2id, ReportsProgressAndStopsWhenAsked) {
  TArgon2Input input;
  input.Salt = Repeated('s', 16);
  uint8_t tag[32];
  uint64_t lastDone = 0, lastTotal = 0;
  int reports = 0;
  // 4096 KiB over 2 passes is 8192 block fills in total.
  ASSERT_EQ(Argon2id({4096, 2, 1}, input, tag, sizeof tag,
                     [&](uint64_t done, uint64_t total) {
                       // done must rise strictly from one report to the next.
                       EXPECT_GT(done, lastDone);
                       lastDone = done;
                       lastTotal = total;
                       ++reports;
                       return true;
                     }),
            TArgon2Result::Done);
  EXPECT_EQ(lastTotal, 8192u);
  // At least 31 reports, which is about one per 256 blocks of the 8192.
  EXPECT_GE(reports, 8192 / 256 - 1);
  // A callback that returns false on its first report ends the run with Stopped.
  EXPECT_EQ(Argon2id({4096, 2, 1}, input, tag, sizeof tag, [](uint64_t, uint64_t) { return false; }),
            TArgon2Result::Stopped);
}

}  // namespace
