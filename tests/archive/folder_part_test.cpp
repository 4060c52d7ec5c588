// The path helpers and the word reader of the trailer.
#include <gtest/gtest.h>

#include "archive/Trailer.h"
#include "archive/Paths.h"

namespace {

TEST(FolderPart, KeepsEverythingUpToTheLastColonOrBackslash) {
  const struct {
    std::string path, folder;
  } cases[] = {
      {"C:\\Data\\a.txt", "C:\\Data\\"},
      {"C:a.txt", "C:"},
      {"C:\\Data\\", "C:\\Data\\"},
      {"a.txt", "a"},  // no separator: the first character alone
      {"\\x", "\\"},   // the first character is never searched, but kept
      {"\\", "\\"},
      {":", ":"},
      {"", ""},
      {"Z:\\tmp\\a:b\\c", "Z:\\tmp\\a:b\\"},
      {"dir\\sub:file", "dir\\sub:"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
}

TEST(FileNamePart, KeepsWhatFollowsTheLastColonOrBackslash) {
  const struct {
    std::string path, name;
  } cases[] = {
      {"C:\\Data\\a.txt", "a.txt"}, {"D:a.txt", "a.txt"}, {"a.txt", "a.txt"},
      {"C:\\Data\\", ""},           {"\\x", "x"},         {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
}

TEST(ReadInt32, DecodesLittleEndianAndZeroFillsWhatIsMissing) {
  TMemoryStream stream;
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x84, 0xD5, 0xFC};
  stream.Write(bytes, sizeof bytes);
  stream.SetPosition(0);
  EXPECT_EQ(ReadInt32(stream), static_cast<int32_t>(0x84030201));  // negative
  EXPECT_EQ(ReadInt32(stream), 0xFCD5);                            // two bytes delivered
  EXPECT_EQ(ReadInt32(stream), 0);                                 // none
}

}  // namespace
