/*
 * Checks the code-page converters against fixed sample texts, against the program's own CP1252
 * routines and, on Windows builds only, against the system's own conversions. Utf8ToCodePage
 * returns an optional that is empty when a character has no byte in the page, while
 * Utf8ToCodePageReplacing puts a question mark in its place. The Windows-only tests walk every
 * table listed in kCodePageTables and compare each single byte's decoding and each basic-plane
 * character's encoding with MultiByteToWideChar and WideCharToMultiByte.
 */
#include "platform/CodePages.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/CodePageTables.h"
#include "platform/Cp1252.h"
#include "platform/Utf8.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/system/WideText.h"
#endif

namespace {

using platform::CodePageToUtf8;
using platform::Utf8ToCodePage;
using platform::Utf8ToCodePageReplacing;

// Each case is checked in both directions, so a table entry that is wrong only for decoding or
// only for encoding still fails.
TEST(CodePages, ConvertKnownTextsBothWays) {
  const struct {
    int codePage;
    std::string bytes, utf8;
  } cases[] = {
      {1250, "\xA3\xF3\x64\x9F", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},                              // Łódź
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // Привет
      {1252, "\xC4rger \x80", "\xC3\x84rger \xE2\x82\xAC"},                                    // Ärger €
      {1253, "\xE1\xE2\xE3", "\xCE\xB1\xCE\xB2\xCE\xB3"},                                      // αβγ
      {1254, "\xD0\xFE", "\xC4\x9E\xC5\x9F"},                                                  // Ğş
      {1257, "\xC0", "\xC4\x84"},                                                              // Ą
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageToUtf8(c.codePage, c.bytes), c.utf8) << c.codePage;
    EXPECT_EQ(Utf8ToCodePage(c.codePage, c.utf8), c.bytes) << c.codePage;
  }
}

// Our own CP1252 (the program's texts) and the generated table agree.
TEST(CodePages, TheTableOf1252IsCp1252) {
  // Starts at 1, leaving the NUL byte out; encoding is compared on the decoded text, so both
  // converters must agree even for the bytes CP1252 leaves unassigned.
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
  // The replacing variant puts one question mark in place of the two-byte Cyrillic character and
  // keeps the rest of the name.
  EXPECT_EQ(Utf8ToCodePageReplacing(1252, cyrillic), "?.txt");
  EXPECT_EQ(Utf8ToCodePage(1251, cyrillic), "\xDF.txt");
  // The loop covers the whole 1250 to 1258 range, so a page missing from the supported list fails
  // here.
  for (int codePage = 1250; codePage <= 1258; ++codePage) EXPECT_TRUE(platform::IsSupportedCodePage(codePage));
  EXPECT_FALSE(platform::IsSupportedCodePage(932));
}

#ifdef _WIN32
// The tables beside Windows' own conversions (Wine's, which follow Windows):
// every byte decodes as MultiByteToWideChar decodes it, and every character the
// tables encode becomes the byte WideCharToMultiByte gives it without best fit.
// The only characters Windows encodes and the tables refuse are the control
// characters of unassigned bytes, which never belong in a name.

std::string Utf8Of(uint32_t codePoint) {
  std::string utf8;
  platform::AppendUtf8(codePoint, utf8);
  return utf8;
}

// Asks Windows to encode one UTF-16 unit without best-fit mapping; a result that is not exactly
// one byte, or a fallback to the default character, counts as refused, like the tables' empty
// optional.
std::optional<std::string> WindowsEncodes(int codePage, wchar_t wide) {
  char bytes[2];
  BOOL usedDefault = FALSE;
  const int length =
      WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, nullptr, &usedDefault);
  if (length != 1 || usedDefault) return std::nullopt;
  return std::string(bytes, 1);
}

// Gives the first byte as two hex digits, or the word refused, for the failure message.
std::string Shown(const std::optional<std::string>& encoded) {
  if (!encoded) return "refused";
  char hex[3];
  snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>((*encoded)[0]));
  return hex;
}

// Covers U+0080 to U+009F, the only characters the tables may refuse while Windows encodes them.
bool IsControlOfUnassignedByte(uint32_t codePoint) { return codePoint >= 0x80 && codePoint <= 0x9F; }

// The Windows side decodes through the project's Wide and Utf8 helpers, so both sides end up as
// UTF-8 strings that can be compared directly.
TEST(CodePages, EveryByteDecodesAsWindowsDecodesIt) {
  for (int i = 0; i < platform::kCodePageTableCount; ++i) {
    const int codePage = platform::kCodePageTables[i].codePage;
    for (int byte = 1; byte < 256; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      EXPECT_EQ(CodePageToUtf8(codePage, one), platform::win32::Utf8(platform::win32::Wide(one, codePage)))
          << "cp" << codePage << " byte " << std::hex << byte;
    }
  }
}

TEST(CodePages, WhatTheTablesEncodeWindowsEncodesAlike) {
  for (int i = 0; i < platform::kCodePageTableCount; ++i) {
    const int codePage = platform::kCodePageTables[i].codePage;
    for (uint32_t codePoint = 1; codePoint < 0x10000; ++codePoint) {
      // Surrogate code points are skipped, so only the rest of the basic plane is compared.
      if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
      const std::optional<std::string> ours = Utf8ToCodePage(codePage, Utf8Of(codePoint));
      const std::optional<std::string> windows = WindowsEncodes(codePage, static_cast<wchar_t>(codePoint));
      // A mismatch passes only when the tables refuse and the character lies in U+0080 to U+009F;
      // the tables encoding something Windows refuses always fails.
      if (ours == windows || (!ours && IsControlOfUnassignedByte(codePoint))) continue;
      ADD_FAILURE() << "cp" << codePage << " U+" << std::hex << codePoint << ": ours " << Shown(ours) << ", Windows "
                    << Shown(windows);
    }
  }
}
#endif

}  // namespace
