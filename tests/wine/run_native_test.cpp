// Extraction runs started from the window: the password, the destination, the
// boxes the user must answer and what the program opens when it is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/Noise.h"
#include "support/ZeroRun_native.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

using ExtractionRun = WineTest;

// The large entry of the Cancel test: its data inflates to 8 GiB from some
// 8 MB in the archive, which takes the program seconds to read on to the zlib
// check value; of it, it writes PlainSize, 128 MiB, so little lands on disk.
constexpr int kLargeRunInflatedMiB = 8192;
constexpr int kLargeRunWrittenMiB = 128;
// The body copy reports every twentieth of the data it decrypts, and after
// every 30 ms of work besides, also while one piece inflates to 64 MiB: each
// report lets the window's messages through. Reports by size alone would
// answer at most about this many messages sent one after the other during
// the large entry; the reports by time answer many more.
constexpr long kReportsBySize = 20;

const char kDecryptionFailed[] =
    "Fehler beim Entschl\xFCsseln! M\xF6glicherweise ist das Paket fehlerhaft \xFC"
    "bertragen worden";

// The files under a host folder, relative, with "/", in order.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

dad::WriterEntry StoredFile(const std::string& name, const std::string& content) {
  dad::WriterEntry entry;
  entry.name = name;
  entry.content = dad::Bytes(content.begin(), content.end());
  return entry;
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
  add("C:\\Docs\\Bilder\\daten.bin", NoiseVector(3000, 7), 9);
  add("C:\\Docs\\gross.bin", NoiseVector(200000, 3), 6);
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
    EXPECT_EQ(Ask("boxtext"),
              "Pr\xFC"
              "fsummenfehler");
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

// A run that ends in an error box leaves the window open, and idle again:
// Cancel reads "Beenden" and a click on it ends the program.
TEST_F(ExtractionRun, ARunEndedByAnErrorLeavesTheWindowOpenAndCancelExits) {
  struct Case {
    const char* what;
    std::function<void(dad::WriterEntry&)> spoil;
    std::string message;
  };
  const Case cases[] = {
      {"damaged table", [](dad::WriterEntry& e) { e.overrides.nameLength = 17; },  // not whole AES blocks
       kDecryptionFailed},
      {"entry not written", [](dad::WriterEntry& e) { e.name = "C:\\Docs\\con.txt"; },  // a device name
       "Nicht alle Dateien konnten entpackt werden!\r\nC:\\Docs\\con.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dad::ArchiveSpec spec = PlainSpec();
    c.spoil(spec.entries[0]);
    ASSERT_EQ(OpenWindow(spec), "");
    EXPECT_EQ(ExtractExpectingErrorBox(folder_.File("ziel")), c.message);
    EXPECT_EQ(Ask("exit 1000"), "error: timeout (after exit 1000)");
    EXPECT_EQ(Ask("text StatusLabel"), "Dateien entschl\xFCsselt");
    EXPECT_EQ(Ask("visible ProgressBar"), "1");
    EXPECT_EQ(Ask("text CancelButton"), "Beenden");
    Ask("click CancelButton");
    EXPECT_EQ(Ask("exit 15000"), "0");
  }
}

// The mask button shows and hides the password but leaves the focus where the
// user types, so typing goes on in the field after a click; from the keyboard
// Tab still reaches the button, and Space and Enter press it there.
TEST_F(ExtractionRun, MaskButtonShowsAndHidesThePasswordAndLeavesTheFocus) {
  ASSERT_EQ(OpenWindow(PlainSpec()), "");
  ASSERT_EQ(Ask("focus"), "PasswordEdit");
  Ask("keys geh");
  Ask("click MaskButton");
  EXPECT_EQ(Ask("passwordchar PasswordEdit"), "0");
  EXPECT_EQ(Ask("focus"), "PasswordEdit");
  Ask("keys eim");
  EXPECT_EQ(Ask("text PasswordEdit"), "geheim");
  Ask("click MaskButton");
  EXPECT_EQ(Ask("passwordchar PasswordEdit"), "42");
  EXPECT_EQ(Ask("focus"), "PasswordEdit");

  Ask("key tab");
  Ask("key tab");
  ASSERT_EQ(Ask("focus"), "MaskButton");
  for (const char* key : {"space", "enter"}) {
    SCOPED_TRACE(key);
    const std::string before = Ask("passwordchar PasswordEdit");
    Ask(std::string("key ") + key);
    EXPECT_NE(Ask("passwordchar PasswordEdit"), before);
    EXPECT_EQ(Ask("focus"), "MaskButton");
  }
  EXPECT_EQ(Ask("text PasswordEdit"), "geheim");
}

// Cancel is taken by a pump while an entry is written: that entry is finished,
// no later one is begun, no completion action runs and the program ends. Each
// entry reads on through a long zlib stream, so that the run outlasts a click
// however fast the writing is.
TEST_F(ExtractionRun, CancelDuringALargeEntryStopsBeforeTheNext) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries.clear();
  const int kEntries = 12, kWrittenMiB = 4;
  for (int i = 0; i < kEntries; ++i) {
    spec.entries.push_back(ZeroRun("C:\\Gross\\teil" + std::to_string(i) + ".bin", 1024, kWrittenMiB));
  }
  ASSERT_EQ(OpenWindow(spec), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  Ask("click CancelButton");
  EXPECT_EQ(Ask("exit 60000"), "0");
  EXPECT_EQ(Ask("children"), "") << "no completion action after an abort";
  const std::vector<std::string> written = FilesUnder(destination);
  for (const std::string& name : written) {
    ASSERT_EQ(name.rfind("Gross/teil", 0), 0u) << "left behind: " << name;
    std::error_code ignored;
    EXPECT_EQ(fs::file_size(destination + "/" + name, ignored), uintmax_t{kWrittenMiB} << 20) << name;
  }
  EXPECT_GE(written.size(), 1u);
  EXPECT_LT(written.size(), size_t{kEntries});
}

// Windows ends the session while a large entry is written: the entry is given
// up and its file removed, no later entry is begun, no box appears, no
// completion action runs, and the program ends with status 0 once the run has
// returned (a window released inside the run's pump would pull the program
// file away from under it).
TEST_F(ExtractionRun, EndOfSessionDuringARunGivesUpTheEntryAndEnds) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries = {ZeroRun("C:\\Gross\\nullen.bin", 4096, 64), StoredFile("C:\\Gross\\danach.txt", "danach")};
  ASSERT_EQ(OpenWindow(spec), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  ASSERT_TRUE(WaitFor([&] { return !FilesUnder(destination).empty(); })) << "the run did not start";
  // A new file is written under its own name, marked to go when it is closed.
  EXPECT_EQ(FilesUnder(destination), std::vector<std::string>{"Gross/nullen.bin"});

  EXPECT_EQ(Ask("endsession"), "");
  EXPECT_EQ(Ask("exit 30000"), "0");
  EXPECT_EQ(Ask("children"), "");
  EXPECT_EQ(FilesUnder(destination), std::vector<std::string>{});
}

// The program killed while a large new file is written: the system closes its
// handle, and the mark set on the file removes it. A file already whole stays.
TEST_F(ExtractionRun, AKillDuringALargeEntryLeavesNoPartialFile) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries = {StoredFile("C:\\Gross\\vorher.txt", "vorher"), ZeroRun("C:\\Gross\\nullen.bin", 4096, 64)};
  ASSERT_EQ(OpenWindow(spec), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  ASSERT_TRUE(WaitFor([&] { return FilesUnder(destination).size() == 2; })) << "the large entry was not begun";
  Ask("kill");
  ASSERT_TRUE(WaitFor([&] { return FilesUnder(destination).size() == 1; }));
  EXPECT_EQ(FilesUnder(destination), std::vector<std::string>{"Gross/vorher.txt"});
}

// While one entry inflates from a few pieces of input into a lot of data, the
// window keeps answering: a message sent to it waits for the next report,
// which comes by time as well as by progress, so messages sent one after the
// other are answered many more times than the reports by size allow. Counted,
// not timed: a loaded machine only makes the entry take longer. A Cancel click
// taken while it works stops the walk before the next entry, and no completion
// action runs.
TEST_F(ExtractionRun, CancelIsTakenPromptlyDuringAVeryLargeEntry) {
  dad::ArchiveSpec spec = PlainSpec();
  spec.entries = {ZeroRun("C:\\Gross\\nullen.bin", kLargeRunInflatedMiB, kLargeRunWrittenMiB),
                  StoredFile("C:\\Gross\\danach.txt", "danach"), StoredFile("C:\\12MSGevt.txt", "Hinweis")};
  ASSERT_EQ(OpenWindow(spec), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  ASSERT_TRUE(WaitFor([&] { return !FilesUnder(destination).empty(); })) << "the run did not start";
  Ask("click CancelButton");
  // The large entry is still taken whole after the click, and the window goes
  // once it is: what is answered until then is answered inside that entry.
  const long enough = 2 * kReportsBySize + 1;
  const std::string answered = Ask("answers " + std::to_string(enough));
  // Only a guard against a hang: the rest of the 8 GiB is inflated first, which
  // the emulated 32-bit stub on a loaded machine takes over 100 s for.
  EXPECT_EQ(Ask("exit 300000"), "0");
  EXPECT_EQ(Ask("children"), "") << "no completion action after an abort";
  EXPECT_EQ(FilesUnder(destination), std::vector<std::string>{"Gross/nullen.bin"});
  std::error_code ignored;
  EXPECT_EQ(fs::file_size(destination + "/Gross/nullen.bin", ignored), uintmax_t{kLargeRunWrittenMiB} << 20);
  RecordProperty("MessagesAnswered", answered);
  ASSERT_EQ(answered.find_first_not_of("0123456789"), std::string::npos) << answered;
  EXPECT_EQ(std::stol(answered), enough) << "the window went before so many were answered";
}

// An archive made by the command-line packer opens in the window and gives
// back the packed tree.
TEST_F(ExtractionRun, ArchivePackedByDadExtractsInTheWindow) {
  ASSERT_NO_FATAL_FAILURE(PackTreeWithDad({}));
  ASSERT_EQ(StartProgram().rfind("error", 0), std::string::npos);
  ASSERT_EQ(Ask("window 20000"), "");
  const std::string destination = folder_.File("ziel");
  Ask("type PasswordEdit Pa$$wort");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  Ask("click OkButton");
  EXPECT_EQ(Ask("exit 30000"), "0");
  ExpectPackedTreeAt(destination);
}

}  // namespace
}  // namespace wine
