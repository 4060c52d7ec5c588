#include "crypto/PasswordPreparation.h"

#include <gtest/gtest.h>

#include "crypto/SecHash.h"

namespace {

struct PrepareCase {
  std::string typed;
  std::string prepared;  // "" also for a malformed escape
};

TEST(PreparePassword, DecodesEscapesAndEmptiesOnMalformedOnes) {
  using namespace std::string_literals;
  const PrepareCase cases[] = {
      {"", ""},
      {"Geheim 1", "Geheim 1"},
      {"\xFC\xE4\x80\xFF", "\xFC\xE4\x80\xFF"},  // bytes above 127 pass unchanged
      {"$$", "$"},
      {"$$$$", "$$"},
      {"a$$b", "a$b"},
      {"$$41", "$41"},  // the digits after a doubled dollar are plain text
      {"x$41y", "xAy"},
      {"$4a", "J"},
      {"$4A", "J"},
      {"$fF$Ff", "\xFF\xFF"},
      {"$00", "\0"s},
      {"a$00b", "a\0b"s},
      {"$414", "A4"},  // the scan resumes right behind the second digit
      {"$$4", "$4"},
      // Malformed: the whole result is lost, however much came before.
      {"$$$", ""},
      {"$", ""},
      {"abc$", ""},
      {"$4", ""},
      {"ab$x", ""},
      {"$4$", ""},
      {"$4g", ""},
      {"$zz", ""},  // folded to "ZZ", still no hex digit
      {"$\xE1"
       "1",
       ""},
      {"valid$41$$text$0", ""},
  };
  for (const PrepareCase& c : cases) {
    EXPECT_EQ(PreparePassword(c.typed), c.prepared) << "typed: " << c.typed;
  }
}

TEST(MakeKeyBlock, TakesTheFirst32BytesAndPadsWithZeros) {
  using namespace std::string_literals;
  const std::string thirtyTwo = "0123456789abcdefghijklmnopqrstuv";
  EXPECT_EQ(MakeKeyBlock(""), TKeyBlock{});

  const TKeyBlock shortKey = MakeKeyBlock("a\0b"s);
  EXPECT_EQ(shortKey[0], 'a');
  EXPECT_EQ(shortKey[1], 0);
  EXPECT_EQ(shortKey[2], 'b');
  for (size_t i = 3; i < 32; ++i) EXPECT_EQ(shortKey[i], 0) << i;

  const TKeyBlock full = MakeKeyBlock(thirtyTwo);
  EXPECT_EQ(std::string(full.begin(), full.end()), thirtyTwo);
  EXPECT_EQ(MakeKeyBlock(thirtyTwo + "EXTRA!!!"), full);
}

// Trailing zero escapes reach the same key but not the same digest, so only
// the digest tells such passwords apart.
TEST(MakeKeyBlock, TrailingZeroEscapesGiveTheSameKeyButAnotherDigest) {
  const std::string plain = PreparePassword("abc");
  std::string typed = "abc";
  for (int i = 3; i < 32; ++i) typed += "$00";
  const std::string padded = PreparePassword(typed);
  ASSERT_EQ(padded.size(), 32u);
  EXPECT_EQ(MakeKeyBlock(plain), MakeKeyBlock(padded));

  uint8_t plainDigest[20], paddedDigest[20];
  TSecHash hash;
  hash.HashString(plain, plainDigest);
  hash.HashString(padded, paddedDigest);
  EXPECT_NE(std::string(plainDigest, plainDigest + 20), std::string(paddedDigest, paddedDigest + 20));
}

}  // namespace
