// Trees of many tiny entries in the real window: progress is painted at the
// pace a person can see, yet the run ends showing exactly its last state, every
// file is written, and Cancel is taken while the entries fly by.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dad/writer/ArchiveWriter.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"
#include "wine/driver/Waits.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

using ProgressPace = WineTest;

std::string StoredName(int index) {
  return "C:\\Baum\\ordner" + std::to_string(index % 7) + "\\datei" + std::to_string(index) + ".txt";
}

std::string HostName(int index) {
  return "Baum/ordner" + std::to_string(index % 7) + "/datei" + std::to_string(index) + ".txt";
}

dad::Bytes TinyContent(int index) {
  const std::string text = "Eintrag " + std::to_string(index) + (index % 3 == 0 ? std::string(40, 'x') : "");
  return dad::Bytes(text.begin(), text.end());
}

// `count` tiny entries in seven folders, some deflated, some stored.
dad::ArchiveSpec TinyTree(int count) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries.clear();
  for (int i = 0; i < count; ++i) {
    dad::WriterEntry entry;
    entry.name = StoredName(i);
    entry.content = TinyContent(i);
    if (i % 2 == 0) entry.zlibLevel = 6;
    spec.entries.push_back(entry);
  }
  return spec;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The run's last entry has a name Windows cannot write, so the run ends in the
// failed-entries box and the window stays open with its final state: the
// status, the overall percentage on the bar and the last stream's percentage
// in the caption, as every report before it would have left them.
TEST_F(ProgressPace, ATreeOfTinyEntriesEndsShowingItsLastState) {
  const int kEntries = 300;
  dad::ArchiveSpec spec = TinyTree(kEntries);
  dad::WriterEntry refused;
  refused.name = "C:\\Baum\\frage?.txt";
  refused.content = TinyContent(0);
  spec.entries.push_back(refused);
  const dad::ArchiveLayout layout = dad::WriteArchive(spec, ProgramPath());
  ASSERT_NE(StartProgram().rfind("error", 0), 0u);
  ASSERT_EQ(Ask("window 20000"), "");

  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  ASSERT_EQ(Ask("box 120000"), "DAD Fehler");
  EXPECT_NE(Ask("boxtext").find("frage?.txt"), std::string::npos);
  Ask("answer ok");

  // Each body counts twice against twice the table's length (read, then written).
  int64_t bodies = 0;
  for (const dad::EntryLayout& entry : layout.entries) bodies += entry.encryptedSize;
  const long double overall = static_cast<long double>(2 * bodies) / (2.0L * layout.tableLength) * 100.0L;
  EXPECT_EQ(Ask("text StatusLabel"), "Dateien entschl\xFCsselt");
  EXPECT_EQ(Ask("progress ProgressBar"), std::to_string(static_cast<int>(overall)));
  // The refused entry's name was decrypted whole: its stream ended at 100.
  EXPECT_EQ(Ask("text MainForm"), "100 %");

  for (int i = 0; i < kEntries; ++i) {
    const dad::Bytes& content = spec.entries[static_cast<size_t>(i)].content;
    ASSERT_EQ(ReadBytes(destination + "/" + HostName(i)), std::string(content.begin(), content.end())) << i;
  }
}

// Cancel is taken while entries of a few dozen bytes are written one after
// another: the walk stops before the next entry, no completion action runs.
TEST_F(ProgressPace, CancelIsTakenWhileATreeOfTinyEntriesIsWritten) {
  const int kEntries = 3000;
  ASSERT_EQ(OpenWindow(TinyTree(kEntries)), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  // Under way: the first entries are out.
  for (int asked = 0; !fs::exists(destination + "/" + HostName(0)); ++asked) {
    ASSERT_LT(asked * 25, static_cast<int>(driver::kHangMs)) << "the run did not begin";
    Ask("sleep 25");
  }
  Ask("click CancelButton");
  EXPECT_EQ(Ask("exit 60000"), "0");
  EXPECT_EQ(Ask("children"), "") << "no completion action after an abort";

  int written = 0;
  for (const auto& file : fs::recursive_directory_iterator(destination)) {
    if (!file.is_regular_file()) continue;
    const std::string name = file.path().filename().string();
    ASSERT_EQ(name.rfind("datei", 0), 0u) << "left behind: " << name;
    ++written;
  }
  EXPECT_GE(written, 1);
  EXPECT_LT(written, kEntries) << "the click was not taken before the tree was done";
}

}  // namespace
}  // namespace wine
