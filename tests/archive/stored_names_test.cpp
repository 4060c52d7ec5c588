// Where a stored name is written, which names are refused, and the folder
// creation under them. Runs natively and under wine64.
#include <gtest/gtest.h>

#include <string>

#include "archive/Entries.h"
#include "archive/Run.h"
#include "platform/Files.h"
#include "support/TempFolder.h"
#include "archive/Paths.h"
#include "archive/StoredNames.h"
#include "base/Stream.h"

namespace {

TEST(StoredName, RemainderDropsTheDrivePlaceOrKeepsTheFileName) {
  struct Case {
    const char* name;
    const char* remainder;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\Docs\\Report\\a.txt", "Docs\\Report\\a.txt"},
      {"C:\\a.txt", "a.txt"},   // folder part "C:\" is three characters
      {"D:a.txt", "a.txt"},     // folder part "D:"
      {"a.txt", "a.txt"},       // folder part is the single character "a"
      {"\\a.txt", "a.txt"},
      // No drive, yet the first three characters go all the same.
      {"Docs\\a.txt", "s\\a.txt"},
      {"", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(StoredNameRemainder(c.name), c.remainder) << c.name;
}

TEST(StoredName, RefusesWhatWouldLeaveTheFolderOrNameADevice) {
  // clang-format off
  const char* refused[] = {
      "", "Docs\\", "\\Docs\\a.txt", "/etc/passwd",
      "..\\evil.txt", "../evil.txt", "Docs\\..\\..\\evil.txt", "Docs/../../evil.txt", "Docs\\x\\..",
      ".. \\evil.txt", "...\\evil.txt", "Docs\\.\\a.txt", "Docs\\\\..\\evil.txt",
      "a.txt.", "a.txt ", "Docs.\\a.txt", "Docs \\a.txt", "a.txt. .",
      "D:\\evil.txt", "D:evil.txt", "a.txt:stream",
      "CON", "con.txt", "Nul ", "aux.", "PRN.log.txt", "COM1", "com9.dat", "LPT1", "lpt9.log", "conin$",
      "Docs\\CON\\a.txt", "Docs\\nul .txt", "com\xB9",
      "a?.txt", "a*.txt", "a<b.txt", "a>b.txt", "a|b.txt", "\"a\".txt", "a\tb.txt", "Docs\x01\\a.txt",
  };
  // clang-format on
  for (const char* name : refused) EXPECT_FALSE(SafeRelativePath(name)) << name;

  const char* accepted[] = {
      "a.txt",
      "Docs\\Report\\a.txt",
      "Docs/a.txt",
      "..a.txt",
      "a..b\\c",
      "console.txt",
      "com10.txt",
      "COM0",
      "lpt.txt",
      "nul-device.txt",
      "auxiliary\\x",
      "\xDC"
      "bersicht.txt",
  };
  for (const char* name : accepted) EXPECT_TRUE(SafeRelativePath(name)) << name;
}

TEST(StoredName, OutputPathCreatesTheFoldersOfAcceptedNamesOnly) {
  TempFolder temp;
  const std::string base = temp.Path();
  TKnownFolders known;

  const std::string path = EntryOutputPath(base, "C:\\Docs\\Report\\a.txt", known);
  EXPECT_EQ(path, base + "\\Docs\\Report\\a.txt");
  EXPECT_TRUE(platform::FolderExists(base + "\\Docs\\Report"));

  EXPECT_EQ(EntryOutputPath(base, "C:\\Evil\\..\\..\\a.txt", known), "");
  EXPECT_FALSE(platform::FolderExists(base + "\\Evil"));
  // Without a base the path would start at the root of the drive.
  EXPECT_EQ(EntryOutputPath("", "C:\\Docs\\a.txt", known), "");
}

// The stored name, in the archive's code page (CP1252 here), joins the base in
// UTF-8; the folders are made in full however long the base, and only folders
// that end beyond 255 characters of the stored name are refused.
TEST(StoredName, OutputPathConvertsTheNameAndMakesFoldersBeyondMaxPath) {
  TempFolder temp;
  std::string base = temp.Path() + "\\Ziel \xC5\x81\xC3\xB3\x64\xC5\xBA";  // Ziel Łódź
  while (base.size() < 300) base += "\\Ordner mit langem Namen";
  TKnownFolders known;
  const std::string path = EntryOutputPath(base, "C:\\\xC4rger\\\xDF.txt", known);
  EXPECT_EQ(path, base + "\\\xC3\x84rger\\\xC3\x9F.txt");
  EXPECT_TRUE(platform::FolderExists(base + "\\\xC3\x84rger"));
  TFileStream file(path, TFileStream::Mode::Create);
  EXPECT_TRUE(file.IsOpen());

  std::string problem;
  std::string deep = "C:\\";
  while (deep.size() < 260) deep += "folder\\";
  EXPECT_EQ(EntryOutputPath(base, deep + "a.txt", known, &problem), "");
  EXPECT_NE(problem.find("255th"), std::string::npos) << problem;
}

TEST(FolderTree, CreatesEveryMissingFolderAndReportsWhetherItExists) {
  TempFolder temp;
  EXPECT_TRUE(CreateFolderTree(temp.Path() + "\\a\\b/c\\"));
  EXPECT_TRUE(platform::FolderExists(temp.Path() + "\\a\\b\\c"));
  EXPECT_TRUE(CreateFolderTree(temp.Path() + "\\a"));  // exists already
  EXPECT_FALSE(CreateFolderTree(""));

  // A file stands where a folder would have to go.
  TMemoryStream nothing;
  ASSERT_TRUE(nothing.SaveToFile(temp.Path() + "\\file"));
  EXPECT_FALSE(CreateFolderTree(temp.Path() + "\\file\\sub"));
}

TEST(OverallPercent, CountsEachBodyTwiceAgainstTheTableInExtendedPrecision) {
  EXPECT_EQ(OverallPercent(0, 100), 0);
  EXPECT_EQ(OverallPercent(200, 100), 100);
  // 53 of 100 in x87 extended precision comes out as 52, as on the real program.
  EXPECT_EQ(OverallPercent(53, 50), 52);
  EXPECT_EQ(OverallPercent(57, 50), 57);
}

}  // namespace
