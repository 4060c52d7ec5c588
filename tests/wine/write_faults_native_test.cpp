// Writes that fail in the real stub: a full disk, a folder part that is a
// file, a read-only target (the attribute Wine reads from the write bits), a
// target that is a folder. The entry is named in the error box, an older file
// at the target stays as it was, and no partial file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/SmallFileSystem_native.h"
#include "wine/WineTest.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

using WriteFault = WineTest;

const std::string kNotAllWritten = "Nicht alle Dateien konnten entpackt werden!";

void WriteHostFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string HostFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

dad::WriterEntry Entry(const std::string& name, const std::string& content) {
  dad::WriterEntry entry;
  entry.name = name;
  entry.content.assign(content.begin(), content.end());
  return entry;
}

std::vector<std::string> PartsLeft(const std::string& folder) {
  std::vector<std::string> parts;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.path().filename().string().find(".ombrix-part") != std::string::npos) parts.push_back(item.path());
  }
  return parts;
}

TEST_F(WriteFault, ATargetThatCannotBeWrittenKeepsWhatWasThere) {
  struct Case {
    const char* what;
    std::function<void(const std::string& out)> prepare;
    const char* name;
    const char* keptPath;  // relative to the destination
    const char* keptContent;
  };
  const Case cases[] = {
      {"folder part is a file", [](const std::string& out) { WriteHostFile(out + "/Docs", "a file, no folder"); },
       "C:\\Docs\\a.txt", "Docs", "a file, no folder"},
      // Wine run as root would replace it: only the program's own check keeps it.
      {"read-only target",
       [](const std::string& out) {
         WriteHostFile(out + "/ro.txt", "old");
         fs::permissions(out + "/ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "C:\\ro.txt", "ro.txt", "old"},
      {"target is a folder",
       [](const std::string& out) {
         fs::create_directories(out + "/Folder");
         WriteHostFile(out + "/Folder/inside.txt", "inside");
       },
       "C:\\Folder", "Folder/inside.txt", "inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = folder_.File(std::string("out-") + std::to_string(&c - cases));
    fs::create_directories(out);
    c.prepare(out);
    dad::ArchiveSpec spec = PlainSpec();
    spec.entries = {Entry(c.name, "new content"), Entry("C:\\good.txt", "good")};
    if (&c != cases) Ask("kill");  // the window of the case before stays open after its box
    ASSERT_EQ(OpenWindow(spec), "");

    EXPECT_EQ(ExtractExpectingErrorBox(out), kNotAllWritten + "\r\n" + c.name);
    EXPECT_EQ(HostFileText(out + "/" + c.keptPath), c.keptContent);
    EXPECT_EQ(HostFileText(out + "/good.txt"), "good");
    EXPECT_EQ(PartsLeft(folder_.Path()), std::vector<std::string>{});
  }
}

// A body of 2 MiB on a 1 MiB file system: the write runs out of space half
// way. The next entry, written once the partial file is gone, still fits.
TEST_F(WriteFault, AFullDiskKeepsTheOlderFileAndLeavesNoPartialOne) {
  SmallFileSystem small(folder_.File("small"), 1 << 20);
  if (!small.WhyNot().empty()) GTEST_SKIP() << small.WhyNot();
  WriteHostFile(small.Path() + "/big.bin", "old");
  std::string noise(2 << 20, '\0');
  uint32_t state = 1;
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries = {Entry("C:\\big.bin", noise), Entry("C:\\after.txt", "fits")};
  ASSERT_EQ(OpenWindow(spec), "");

  EXPECT_EQ(ExtractExpectingErrorBox(small.Path()), kNotAllWritten + "\r\nC:\\big.bin");
  EXPECT_EQ(HostFileText(small.Path() + "/big.bin"), "old");
  EXPECT_EQ(HostFileText(small.Path() + "/after.txt"), "fits");
  EXPECT_EQ(PartsLeft(folder_.Path()), std::vector<std::string>{});
  Ask("kill");  // before the file system goes
}

}  // namespace
}  // namespace wine
