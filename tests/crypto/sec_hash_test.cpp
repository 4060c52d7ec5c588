#include "crypto/SecHash.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Hex.h"

namespace {

// The standard digest with each 4-byte group reversed: the archive's order.
std::string ArchiveOrder(const std::string& standardHex) {
  std::vector<uint8_t> bytes = FromHex(standardHex);
  for (size_t i = 0; i < bytes.size(); i += 4) std::reverse(&bytes[i], &bytes[i] + 4);
  return ToHex(bytes);
}

std::string Digest(TSecHash& hash, const std::string& message) {
  uint8_t digest[20];
  hash.HashString(message, digest);
  return ToHex(digest, 20);
}

// Messages and digests from FIPS 180-4's SHA-1 examples (one block, the
// 448-bit two-block message, the 896-bit message, one million "a"), and the
// digest of the empty message.
TEST(SecHash, MatchesPublishedDigestsInArchiveOrder) {
  struct Case {
    std::string message;
    const char* standard;
  };
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
       "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  // One object for all: every call must start from scratch.
  TSecHash hash;
  for (const Case& c : cases) {
    EXPECT_EQ(Digest(hash, c.message), ArchiveOrder(c.standard)) << "message of " << c.message.size() << " bytes";
  }
}

TEST(SecHash, StoresEachWordLeastSignificantByteFirst) {
  TSecHash hash;
  uint8_t digest[20];
  hash.HashString("abc", digest);
  // Standard a9993e36 ... 9cd0d89d: stored byte 0 is the fourth standard byte,
  // stored byte 19 the seventeenth.
  EXPECT_EQ(digest[0], 0x36);
  EXPECT_EQ(digest[19], 0x9c);
}

TEST(SecHash, HashesZeroBytesAndEverythingAfterThem) {
  using namespace std::string_literals;
  TSecHash hash;
  EXPECT_NE(Digest(hash, "a\0b"s), Digest(hash, "a\0c"s));
  EXPECT_NE(Digest(hash, "a\0"s), Digest(hash, "a"));
}

}  // namespace
