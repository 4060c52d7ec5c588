// Extraction runs started from the window: the password, the destination, the
// boxes the user must answer and what the program opens when it is done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dad/Dad.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

using ExtractionRun = WineTest;

const char kDecryptionFailed[] =
    "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC"
    "bertragen worden";

dad::Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return dad::Bytes{std::istreambuf_iterator<char>(in), {}};
}

dad::Bytes Pattern(size_t size, int seed) {
  dad::Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 31 + seed) % 251 ^ (i >> 7));
  return bytes;
}

// A small tree: a stored file, a compressed one in a sub-folder, and a file
// larger than one inflating chunk.
dad::ArchiveSpec TreeSpec() {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries.clear();
  auto add = [&](const std::string& name, dad::Bytes content, std::optional<int> level) {
    dad::WriterEntry entry;
    entry.name = name;
    entry.content = std::move(content);
    entry.zlibLevel = level;
    spec.entries.push_back(entry);
  };
  add("C:\\Docs\\readme.txt", dad::Bytes{'L', 'i', 'e', 's', ' ', 'm', 'i', 'c', 'h'}, std::nullopt);
  add("C:\\Docs\\Bilder\\daten.bin", Pattern(3000, 7), 9);
  add("C:\\Docs\\gross.bin", Pattern(200000, 3), 6);
  return spec;
}

TEST_F(ExtractionRun, CorrectPasswordExtractsTheTreeAndOpensTheExplorer) {
  const dad::ArchiveSpec spec = TreeSpec();
  ASSERT_EQ(OpenWindow(spec), "");
  const std::string destination = folder_.File("ziel/neu");
  Ask("type PasswordEdit geheim");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  EXPECT_EQ(Ask("click OkButton"), "");
  EXPECT_NE(Ask("spawned explorer.exe 30000").rfind("error", 0), 0u) << "the explorer was not started";
  EXPECT_EQ(Ask("exit 30000"), "0");
  // "C:\\Docs\\a.txt" lands in the destination as Docs\\a.txt.
  for (const dad::WriterEntry& entry : spec.entries) {
    std::string hostPath = destination + "/";
    for (char c : entry.name.substr(3)) hostPath += c == '\\' ? '/' : c;
    EXPECT_EQ(FileBytes(hostPath), entry.content) << hostPath;
  }
}

// Setup mode ignores the destination field, extracts into sfd_inst in the
// temporary folder, opens the message file and then the marked file, and
// leaves the explorer closed.
TEST_F(ExtractionRun, SetupModeOpensTheMessageAndTheMarkedFile) {
  dad::ArchiveSpec spec = TreeSpec();
  spec.magic = dad::kMagicSetup;
  dad::WriterEntry message, marked;
  message.name = "C:\\Setup\\12MSGevt.txt";
  message.content = dad::Bytes{'H', 'i', 'n', 'w', 'e', 'i', 's'};
  marked.name = "C:\\Setup\\start.txt";
  marked.content = dad::Bytes{'L', 'o', 's'};
  marked.runAfter = true;
  spec.entries.push_back(message);
  spec.entries.push_back(marked);
  ASSERT_EQ(OpenWindow(spec), "");
  const std::string setupFolder = HostPath(Ask("temp")) + "sfd_inst/";
  std::error_code ignored;
  fs::remove_all(setupFolder, ignored);
  Ask("type PasswordEdit geheim");
  Ask("click OkButton");
  EXPECT_EQ(Ask("exit 30000"), "0");
  EXPECT_EQ(Ask("children"), "notepad.exe notepad.exe");
  for (const dad::WriterEntry& entry : spec.entries) {
    std::string hostPath = setupFolder;
    for (char c : entry.name.substr(3)) hostPath += c == '\\' ? '/' : c;
    EXPECT_EQ(FileBytes(hostPath), entry.content) << hostPath;
  }
  fs::remove_all(setupFolder, ignored);
}

TEST_F(ExtractionRun, ThirdWrongPasswordClosesTheWindow) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  const std::string destination = folder_.File("angelegt");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  Ask("type PasswordEdit falsch");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    Ask("click OkButton");
    EXPECT_EQ(Ask("box 15000"), "DAD Fehler");
    EXPECT_EQ(Ask("boxtext"), "Pr\xFC" "fsummenfehler");
    EXPECT_EQ(Ask("boxowner"), "main");
    Ask("answer ok");
    if (attempt < 3) {
      EXPECT_EQ(Ask("exit 500"), "error: timeout (after exit 500)");
    }
  }
  EXPECT_EQ(Ask("exit 15000"), "0");
  // The folder is made before the password is compared.
  EXPECT_TRUE(fs::is_directory(destination));
}

TEST_F(ExtractionRun, EmptyPasswordIsRefusedWithAMessage) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  Ask("click OkButton");
  EXPECT_EQ(Ask("box 15000"), "Ombrix");
  EXPECT_EQ(Ask("boxtext"), "Sie m\xFCssen ein Passwort eingeben!");
  Ask("answer ok");
  EXPECT_EQ(Ask("focus"), "PasswordEdit");
  EXPECT_EQ(Ask("visible ProgressBar"), "0");
}

TEST_F(ExtractionRun, DamagedEntryTableReportsAndKeepsTheWindowOpen) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries[0].overrides.nameLength = 17;  // not a whole number of AES blocks
  ASSERT_EQ(OpenWindow(spec), "");
  Ask("type PasswordEdit geheim");
  Ask("replace DestinationEdit " + Escape(WindowsPath(folder_.File("ziel"))));
  Ask("click OkButton");
  EXPECT_EQ(Ask("box 15000"), "DAD Fehler");
  EXPECT_EQ(Ask("boxtext"), kDecryptionFailed);
  Ask("answer ok");
  EXPECT_EQ(Ask("exit 1000"), "error: timeout (after exit 1000)");
  EXPECT_EQ(Ask("text StatusLabel"), "Dateien entschl\xFCsselt");
  EXPECT_EQ(Ask("text CancelButton"), "Abbruch");
  EXPECT_EQ(Ask("visible ProgressBar"), "1");
}

TEST_F(ExtractionRun, MaskButtonShowsAndHidesThePassword) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  Ask("type PasswordEdit geheim");
  EXPECT_EQ(Ask("passwordchar PasswordEdit"), "42");
  Ask("click MaskButton");
  EXPECT_EQ(Ask("passwordchar PasswordEdit"), "0");
  Ask("click MaskButton");
  EXPECT_EQ(Ask("passwordchar PasswordEdit"), "42");
  EXPECT_EQ(Ask("text PasswordEdit"), "geheim");
}

// Cancel is taken by a pump while an entry is written: that entry is finished,
// no later one is begun, no completion action runs and the program ends.
TEST_F(ExtractionRun, CancelDuringALargeEntryStopsBeforeTheNext) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries.clear();
  const int kEntries = 12;
  for (int i = 0; i < kEntries; ++i) {
    dad::WriterEntry entry;
    entry.name = "C:\\Gross\\teil" + std::to_string(i) + ".bin";
    entry.content = Pattern(8 << 20, i);
    spec.entries.push_back(entry);
  }
  ASSERT_EQ(OpenWindow(spec), "");
  const std::string destination = folder_.File("ziel");
  Ask("type PasswordEdit geheim");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  Ask("click OkButton");
  Ask("click CancelButton");
  EXPECT_EQ(Ask("exit 60000"), "0");
  EXPECT_EQ(Ask("children"), "") << "no completion action after an abort";
  int written = 0;
  for (const auto& file : fs::directory_iterator(destination + "/Gross")) {
    const std::string name = file.path().filename().string();
    ASSERT_EQ(name.rfind("teil", 0), 0u) << "left behind: " << name;
    const int index = std::stoi(name.substr(4));
    EXPECT_EQ(FileBytes(file.path().string()), spec.entries[index].content) << name;
    ++written;
  }
  EXPECT_GE(written, 1);
  EXPECT_LT(written, kEntries);
}

// An archive made by the command-line packer opens in the window and gives
// back the packed tree.
TEST_F(ExtractionRun, ArchivePackedByDadExtractsInTheWindow) {
  const std::string input = folder_.File("eingabe");
  fs::create_directories(input + "/unter");
  std::ofstream(input + "/brief.txt", std::ios::binary) << "Guten Tag";
  std::ofstream(input + "/unter/leer.txt", std::ios::binary);
  std::ofstream(input + "/unter/muster.bin", std::ios::binary).write(
      reinterpret_cast<const char*>(Pattern(100000, 5).data()), 100000);
  std::ostringstream out, err;
  dad::Console console{out, err, false, nullptr, ""};
  const std::string program = ProgramPath();
  {
    const fs::path saved = fs::current_path();
    fs::current_path(folder_.Path());
    const int status = dad::RunDad({"pack", "-o", program, "-p", "Pa$$wort", "--stub",
                                    Win64Build() + "/ombrix.exe", "-q", "eingabe"}, console);
    fs::current_path(saved);
    ASSERT_EQ(status, dad::kExitOk) << err.str();
  }
  ASSERT_EQ(StartProgram().rfind("error", 0), std::string::npos);
  ASSERT_EQ(Ask("window 20000"), "");
  const std::string destination = folder_.File("ziel");
  Ask("type PasswordEdit Pa$$wort");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  Ask("click OkButton");
  EXPECT_EQ(Ask("exit 30000"), "0");
  for (const char* name : {"brief.txt", "unter/leer.txt", "unter/muster.bin"}) {
    EXPECT_EQ(FileBytes(destination + "/eingabe/" + name), FileBytes(input + "/" + name)) << name;
  }
}

}  // namespace
}  // namespace wine
