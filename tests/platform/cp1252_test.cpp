#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace {

bool Unassigned(int byte) { return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D; }

TEST(Cp1252, EveryAssignedByteSurvivesTheRoundTrip) {
  for (int byte = 1; byte < 256; ++byte) {
    if (Unassigned(byte)) continue;
    std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << "byte " << byte;
  }
}

TEST(Cp1252, ConvertsKnownCharacters) {
  EXPECT_EQ(Cp1252ToUtf8("Gr\xFC\xDF"
                         "e \x80\x99"),
            "Gr\u00FC\u00DFe \u20AC\u2122");
  EXPECT_EQ(Utf8ToCp1252("\u00C4rger \u201Ehier\u201C"), std::string("\xC4rger \x84hier\x93"));
  EXPECT_EQ(Cp1252ToUtf8("\x81"), "\u0081");
}

TEST(Cp1252, RefusesWhatItCannotStore) {
  const char* refused[] = {
      "\xC2\x81",          // U+0081, an unassigned slot
      "\xC2\x9D",          // U+009D
      "\xC2\x80",          // U+0080: byte 0x80 is the euro sign, not this
      "\xC4\x80",          // U+0100
      "\xF0\x9F\x98\x80",  // beyond the basic plane
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xDC",      // overlong with a bad continuation
      "\xED\xA0\x80",      // a surrogate
      "\xC3",              // cut off
      "a\x80",             // stray continuation byte
      "\xFF",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(Utf8ToCp1252(text).has_value()) << testing::PrintToString(std::string(text));
  }
}

}  // namespace
