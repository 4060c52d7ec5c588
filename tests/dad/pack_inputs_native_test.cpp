/*
 * Checks how pack turns host paths into stored names. CollectPackInputs walks the given files and
 * folders into sorted, backslash-separated relative names with their host paths. It adds warnings
 * for empty folders and link loops, and it gives an error naming the first input that cannot be
 * stored. FindClashingNames and StoredStepProblem are checked on their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/Entries.h"
#include "dad/cli/PackInputs.h"
#include "support/TempFolder.h"
#include "DadTestSupport.h"
#include "archive/StoredNames.h"

namespace dad {
namespace {

using dadtest::WriteFile;

std::vector<std::string> NamesOf(const PackInputs& inputs) {
  std::vector<std::string> names;
  for (const PackInput& file : inputs.files) names.push_back(file.relativeName);
  return names;
}

class PackInputsTest : public ::testing::Test {
 protected:
  // temp_ is declared before inside_, so it exists when inside_ uses its path; every relative path
  // after this is then made inside the temporary folder.
  PackInputsTest() : inside_(temp_.Path()) {
    WriteFile("dir/b.txt", "b");
    WriteFile("dir/a/z.txt", "z");
    WriteFile("dir/a/y.txt", "y");
    WriteFile("dir/B.dat", "B");
    std::filesystem::create_directories("dir/empty");
  }

  TempFolder temp_;
  dadtest::CurrentFolder inside_;
};

TEST_F(PackInputsTest, FoldersAreStoredWithTheirTreesSortedByName) {
  PackInputs inputs = CollectPackInputs({"dir"}, "");
  ASSERT_EQ(inputs.error, "");
  // The sort is by bytes, so "B.dat" comes before "a\\..." and "b.txt" comes last; the host path
  // keeps '/'.
  EXPECT_EQ(NamesOf(inputs), (std::vector<std::string>{"dir\\B.dat", "dir\\a\\y.txt", "dir\\a\\z.txt", "dir\\b.txt"}));
  EXPECT_EQ(inputs.files[0].hostPath, "dir/B.dat");
  // The archive holds only files: an empty folder is named and left out.
  ASSERT_EQ(inputs.warnings.size(), 1u);
  EXPECT_NE(inputs.warnings[0].find("dir/empty"), std::string::npos);
  // StoredName puts "C:\\" in front of the relative name.
  EXPECT_EQ(StoredName(inputs.files[1].relativeName), "C:\\dir\\a\\y.txt");
}

TEST_F(PackInputsTest, NamesAreRelativeAsZipKeepsThem) {
  std::string tempName = std::filesystem::path(temp_.Path()).filename().string();
  struct Case {
    std::string given;
    std::vector<std::string> names;
  };
  // "." and ".." steps are resolved before the names are made, and a trailing '/' changes nothing.
  // Leaving the current folder and coming back in keeps the folder's own name as the first step.
  const Case cases[] = {
      {"dir/a/", {"dir\\a\\y.txt", "dir\\a\\z.txt"}},
      {"./dir/../dir/b.txt", {"dir\\b.txt"}},
      {"dir/a/..", {"dir\\B.dat", "dir\\a\\y.txt", "dir\\a\\z.txt", "dir\\b.txt"}},
      {"../" + tempName + "/dir/b.txt", {tempName + "\\dir\\b.txt"}},
      {"dir/a/../../dir/a", {"dir\\a\\y.txt", "dir\\a\\z.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesOf(CollectPackInputs({c.given}, "")), c.names) << c.given;

  // The current folder itself: its entries at the top.
  dadtest::CurrentFolder inner("dir/a");
  // Packing "." stores the entries with no leading folder step.
  EXPECT_EQ(NamesOf(CollectPackInputs({"."}, "")), (std::vector<std::string>{"y.txt", "z.txt"}));
}

TEST_F(PackInputsTest, AbsolutePathsLoseTheirRoot) {
  std::string absolute = temp_.Path() + "/dir/b.txt";
  // Only the leading '/' is dropped; for example "/tmp/t/dir/b.txt" becomes "tmp\\t\\dir\\b.txt".
  std::string expected = absolute.substr(1);
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(NamesOf(CollectPackInputs({absolute}, "")), std::vector<std::string>{expected});
}

TEST_F(PackInputsTest, LinksAreFollowedButALoopIsEnteredOnce) {
  // "back" points to the folder that holds it, so following it would repeat dir/a without end. A
  // warning names it, and the walk goes into it only once.
  std::filesystem::create_symlink("..", "dir/a/back");
  std::filesystem::create_symlink("b.txt", "dir/link.txt");
  PackInputs inputs = CollectPackInputs({"dir"}, "");
  ASSERT_EQ(inputs.error, "");
  EXPECT_EQ(NamesOf(inputs),
            (std::vector<std::string>{"dir\\B.dat", "dir\\a\\y.txt", "dir\\a\\z.txt", "dir\\b.txt", "dir\\link.txt"}));
  // A followed file link is stored under the link's own name and path, not its target's.
  EXPECT_EQ(inputs.files.back().hostPath, "dir/link.txt");
  bool loopNamed = false;
  for (const std::string& warning : inputs.warnings) loopNamed |= warning.find("dir/a/back: a link back") == 0;
  EXPECT_TRUE(loopNamed);
}

TEST_F(PackInputsTest, TheOutputArchiveIsNotStoredInItself) {
  WriteFile("dir/out.exe", "an older archive");
  // "dir" holds five files now; passing the output archive's path leaves it out.
  EXPECT_EQ(CollectPackInputs({"dir"}, "dir/out.exe").files.size(), 4u);
  EXPECT_EQ(CollectPackInputs({"dir"}, "").files.size(), 5u);
}

TEST_F(PackInputsTest, InputsThatCannotBeStoredAreErrorsNamingTheFile) {
  struct Case {
    std::string file;  // made inside "bad/", then "bad" is packed
    std::string errorPart;
  };
  const Case cases[] = {
      {"a:b.txt", "':'"},
      {"q?.txt", "'?'"},
      {"back\\slash", "'\\'"},
      {"con.txt", "device"},
      {"trailing.", "trailing dot"},
      {"\xE4\xB8\xAD.txt", "CP1252"},
      {std::string(250, 'x'), "longer than 255"},
  };
  // Each case puts one bad file beside the good "dir", and the whole collect still gives no files.
  for (const Case& c : cases) {
    std::filesystem::remove_all("bad");
    WriteFile("bad/" + c.file, "x");
    PackInputs inputs = CollectPackInputs({"dir", "bad"}, "");
    EXPECT_TRUE(inputs.files.empty()) << c.file;
    EXPECT_NE(inputs.error.find("bad/" + c.file), std::string::npos) << inputs.error;
    EXPECT_NE(inputs.error.find(c.errorPart), std::string::npos) << inputs.error;
  }
  PackInputs missing = CollectPackInputs({"dir", "nothing-here"}, "");
  EXPECT_TRUE(missing.files.empty());
  EXPECT_EQ(missing.error, "nothing-here: no such file or folder");
}

TEST(PackNames, NamesWindowsWouldTakeForOneFileClash) {
  auto clash = [](std::vector<std::string> names) {
    std::vector<PackInput> files;
    for (const std::string& name : names) files.push_back({name, ""});
    return FindClashingNames(files);
  };
  EXPECT_EQ(clash({"a.txt", "b.txt", "A.TXT"}), "'a.txt' and 'A.TXT'");
  // Names given as single bytes are quoted in the message as two-byte UTF-8 sequences.
  EXPECT_EQ(clash({"dir\\\xC4rger.txt", "dir\\\xE4rger.txt"}), "'dir\\\xC3\x84rger.txt' and 'dir\\\xC3\xA4rger.txt'");
  // Names clash only when they are the same whole name; a shared prefix or a different byte beyond
  // ASCII does not make a clash.
  EXPECT_EQ(clash({"a.txt", "a\\b.txt", "ab.txt", "\xC4.txt", "\xD6.txt"}), "");
}

TEST(PackNames, StoredStepProblems) {
  // A device name with a digit is refused even with an extension ("com9.log"), while "COM0" and a
  // longer word such as "console" pass.
  for (const char* fine : {"a.txt", "x", ".profile", "COM0", "a b", "console.txt"}) {
    EXPECT_EQ(StoredStepProblem(fine), "") << fine;
  }
  for (const char* bad : {"", "con", "a|b", "a\"b", "a<b", "tab\there", "nul.txt", "LPT1", "com9.log", "end "}) {
    EXPECT_NE(StoredStepProblem(bad), "") << bad;
  }
  // 255 characters is the longest step accepted; 256 is refused.
  EXPECT_EQ(StoredStepProblem(std::string(255, 'n')), "");
  EXPECT_NE(StoredStepProblem(std::string(256, 'n')), "");
}

}  // namespace
}  // namespace dad
