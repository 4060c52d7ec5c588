#include "platform/CodePages.h"

#include <gtest/gtest.h>

#include "platform/Cp1252.h"

namespace {

using platform::CodePageToUtf8;
using platform::Utf8ToCodePage;
using platform::Utf8ToCodePageReplacing;

TEST(CodePages, ConvertKnownTextsBothWays) {
  const struct {
    int codePage;
    std::string bytes, utf8;
  } cases[] = {
      {1250, "\xA3\xF3\x64\x9F", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},                         // Łódź
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // Привет
      {1252, "\xC4rger \x80", "\xC3\x84rger \xE2\x82\xAC"},                               // Ärger €
      {1253, "\xE1\xE2\xE3", "\xCE\xB1\xCE\xB2\xCE\xB3"},                                 // αβγ
      {1254, "\xD0\xFE", "\xC4\x9E\xC5\x9F"},                                             // Ğş
      {1257, "\xC0", "\xC4\x84"},                                                         // Ą
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageToUtf8(c.codePage, c.bytes), c.utf8) << c.codePage;
    EXPECT_EQ(Utf8ToCodePage(c.codePage, c.utf8), c.bytes) << c.codePage;
  }
}

// Our own CP1252 (the program's texts) and the generated table agree.
TEST(CodePages, TheTableOf1252IsCp1252) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(CodePageToUtf8(1252, one), Cp1252ToUtf8(one)) << byte;
    EXPECT_EQ(Utf8ToCodePage(1252, Cp1252ToUtf8(one)), Utf8ToCp1252(Cp1252ToUtf8(one))) << byte;
  }
}

TEST(CodePages, WhatACodePageCannotHoldIsRefusedOrReplaced) {
  const std::string cyrillic = "\xD0\xAF.txt";  // Я.txt
  EXPECT_FALSE(Utf8ToCodePage(1252, cyrillic));
  EXPECT_FALSE(Utf8ToCodePage(1251, "\xC3\xA9"));  // é
  EXPECT_FALSE(Utf8ToCodePage(1251, "\xC3"));      // cut off
  EXPECT_EQ(Utf8ToCodePageReplacing(1252, cyrillic), "?.txt");
  EXPECT_EQ(Utf8ToCodePage(1251, cyrillic), "\xDF.txt");
  for (int codePage = 1250; codePage <= 1258; ++codePage) EXPECT_TRUE(platform::IsSupportedCodePage(codePage));
  EXPECT_FALSE(platform::IsSupportedCodePage(932));
}

}  // namespace
