// Damage sweep: a small archive of every kind of entry (compressed, stored,
// empty, the message file, the marked file, a body of several zlib blocks)
// behind a full trailer, damaged in every way a short transfer or a flipped
// byte can: cut at every length, cut at the front by every count, and every
// byte of the trailer and entry table (a sample of the long body) changed by
// xor 0xFF and xor 0x01. Each variant goes through the program's own run in
// the headless window (startup, then OK with the right password) and through
// `dad test`. Promises for every variant:
// - nothing is written outside the destination, no temporary file is left;
// - a file at an entry's path is that entry's content, unless the damage hit
//   that entry: then it has the entry's size when only the body was hit (a
//   stored body has no check; a compressed body whose damage makes the data
//   run on past PlainSize is cut there before its check value), and anything
//   when its header or name was hit;
// - files at other paths appear only when the table itself was damaged;
// - the outcome is one the program defines (a known message box, or the
//   completion actions and the close request), and a completed run has
//   written every entry when the table was not touched;
// - dad exits with a defined status and agrees with the run: an archive that
//   dad finds sound is one the run opens, unlocks and walks to its end (it
//   may still fail to write an entry whose name holds "/" in its file name
//   part: dad takes the slash as a separator, the run creates no folder for it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <cstdlib>

#include "archive/Run.h"
#include "base/LocalizedText.h"
#include "dad/DadTestSupport.h"
#include "dad/writer/ArchiveWriter.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/ArchiveFixture_native.h"
#include "support/Noise.h"
#include "support/TempFolder.h"
#include "support/WriterEntry.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

namespace fs = std::filesystem;
namespace headless = platform::headless;

namespace {

const char kPassword[] = "geheim";

struct Original {
  std::string relative;  // host path under the destination, with "/"
  dad::WriterEntry entry;
};

std::vector<Original> Originals() {
  return {{"Docs/Report/liesmich.txt", Entry("C:\\Docs\\Report\\liesmich.txt", BytesOf(std::string(600, 'a')), true)},
          {"bild.bmp", Entry("C:\\bild.bmp", NoiseVector(40, 4711), false)},
          {"Docs/leer.txt", Entry("C:\\Docs\\leer.txt", {}, false)},
          {"12MSGevt.txt", Entry("C:\\12MSGevt.txt", BytesOf("Hallo und willkommen"), true)},
          {"Setup/start.exe", Entry("C:\\Setup\\start.exe", BytesOf("MZ start"), false, true)},
          {"Daten/gross.bin", Entry("C:\\Daten\\gross.bin", NoiseVector(2000, 4711), true)}};
}

// Where a damage lies, for judging what may be written.
struct Damage {
  bool inTable = false;  // the entry table or its length word
  int entry = -1;        // the entry whose bytes were hit
  bool inBody = false;   // ... inside its body ciphertext
};

struct Variant {
  std::string label;
  dad::Bytes bytes;
  Damage damage;
};

class DamageSweep : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Every variant writes files and each write is flushed to disk: memory is
    // far faster where the system has it.
    if (fs::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    folder_ = new TempFolder();
    dad::ArchiveSpec spec = FullArchiveSpec();
    spec.password = kPassword;
    for (const Original& original : Originals()) spec.entries.push_back(original.entry);
    const std::string path = folder_->File("original.exe");
    layout_ = new dad::ArchiveLayout(dad::WriteArchive(spec, path));
    std::ifstream file(path, std::ios::binary);
    archive_ = new dad::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    fs::remove(path);
  }
  static void TearDownTestSuite() {
    delete archive_;
    delete layout_;
    delete folder_;
  }

  void TearDown() override {
    std::cout << "[ sweep    ] " << variants_ << " variants, " << failures_ << " failing\n";
    RecordProperty("variants", variants_);
    RecordProperty("failures", failures_);
  }

  static Damage DamageAt(int64_t offset) {
    Damage damage;
    const int64_t tableEnd = layout_->digestOffset;  // TableLength included
    if (offset < layout_->tableOffset || offset >= tableEnd) return damage;
    damage.inTable = true;
    const std::vector<dad::EntryLayout>& entries = layout_->entries;
    for (size_t k = 0; k < entries.size(); ++k) {
      const int64_t end = k + 1 < entries.size() ? entries[k + 1].headerOffset : tableEnd - 4;
      if (offset >= entries[k].headerOffset && offset < end) {
        damage.entry = static_cast<int>(k);
        damage.inBody = offset >= entries[k].bodyOffset;
      }
    }
    return damage;
  }

  void Sweep(const std::vector<Variant>& variants) {
    for (const Variant& variant : variants) {
      ++variants_;
      const std::vector<std::string> problems = Check(variant);
      if (problems.empty()) continue;
      ++failures_;
      for (const std::string& problem : problems) ADD_FAILURE() << variant.label << ": " << problem;
      if (failures_ >= 20) FAIL() << "stopping after 20 failing variants";
    }
  }

 private:
  enum class Outcome { ClosedAtStartup, Completed, MessageBox };

  struct RunResult {
    Outcome outcome = Outcome::Completed;
    std::string box;                 // the one error box's text
    bool entriesNotWritten = false;  // the box lists entries not written
    std::vector<std::string> problems;
  };

  std::string Archive() const { return work_.File("archive.exe"); }
  std::string Destination() const { return work_.File("ziel"); }

  std::vector<std::string> Check(const Variant& variant) {
    std::ofstream(Archive(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(variant.bytes.data()), static_cast<std::streamsize>(variant.bytes.size()));
    fs::remove_all(Destination());
    fs::create_directories(Destination());
    RunResult run = RunProgram();
    CheckFiles(variant.damage, run);
    CheckDad(run);
    CheckWorkers(run);
    return run.problems;
  }

  // Startup with the archive as the program file, then OK with the password.
  RunResult RunProgram() {
    RunResult result;
    headless::Reset();
    platform::OverrideTempFolder(headless::WindowsPath(work_.File("temp")) + "\\");
    TMainForm& form = BuildMainWindow();
    platform::OverrideProgramFilePath(headless::WindowsPath(Archive()));
    StartupSequence(form);
    const size_t startupEvents = headless::Recorded().events.size();
    if (headless::Recorded().closeRequests > 0) {
      result.outcome = Outcome::ClosedAtStartup;
      if (!headless::Recorded().messageBoxes.empty()) result.problems.push_back("a box before closing at startup");
    } else {
      form.PasswordEdit->SetText(kPassword);
      form.DestinationEdit->SetText(headless::WindowsPath(Destination()));
      RunExtraction(form);
      const std::vector<std::string> events(headless::Recorded().events.begin() + startupEvents,
                                            headless::Recorded().events.end());
      Judge(events, form.Language, result);
    }
    ReleaseMainWindow();
    platform::OverrideTempFolder("");
    headless::Reset();
    return result;
  }

  // A box's text as the window shows it: the program's own text, in UTF-8.
  static std::string BoxText(uint8_t language, const std::string& key) {
    return Cp1252ToUtf8(LocalizedText(language, key));
  }

  static bool KnownMessage(const std::string& text, uint8_t language) {
    for (const char* key : {"Keine g\xFCltige Roreriderizaz-Datei",
                            "Pr\xFC"
                            "fsummenfehler",
                            "Fehler beim Entschl\xFCsseln!"}) {
      if (text == BoxText(language, key)) return true;
    }
    return ListsEntriesNotWritten(text, language);
  }

  static bool ListsEntriesNotWritten(const std::string& text, uint8_t language) {
    const std::string notAll = BoxText(language, "Nicht alle Dateien konnten entpackt werden!");
    return text.compare(0, notAll.size(), notAll) == 0;
  }

  // The run's events must form one of its defined outcomes.
  static void Judge(const std::vector<std::string>& events, uint8_t language, RunResult& result) {
    const std::string boxPrefix = "box " + LocalizedText(language, "DAD Fehler") + ": ";
    int boxes = 0;
    bool closed = false, finished = false;
    for (const std::string& event : events) {
      if (event.compare(0, boxPrefix.size(), boxPrefix) == 0) {
        ++boxes;
        result.box = event.substr(boxPrefix.size());
        if (!KnownMessage(result.box, language)) result.problems.push_back("unknown message: " + result.box);
      } else if (event == "close") {
        closed = true;
      } else if (event == "beep 0") {
        finished = true;
      } else if (event != "beep 48" && event.compare(0, 6, "shell ") != 0) {
        result.problems.push_back("unexpected event: " + event);
      }
    }
    if (boxes > 1) result.problems.push_back("more than one message box");
    if (boxes == 1 && (closed || finished)) result.problems.push_back("a message box, yet the run finished");
    if (boxes == 0 && !(closed && finished)) result.problems.push_back("no message box, yet the run did not finish");
    result.outcome = boxes == 1 ? Outcome::MessageBox : Outcome::Completed;
    result.entriesNotWritten = boxes == 1 && ListsEntriesNotWritten(result.box, language);
  }

  void CheckFiles(const Damage& damage, RunResult& run) const {
    const std::vector<Original> originals = Originals();
    std::set<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(work_.Path())) {
      if (!item.is_regular_file()) continue;
      const std::string relative = fs::relative(item.path(), work_.Path()).generic_string();
      if (relative == "archive.exe") continue;
      if (item.path().extension() == ".ombrix-part") run.problems.push_back("temporary file left: " + relative);
      if (relative.compare(0, 5, "ziel/") != 0) {
        run.problems.push_back("written outside the destination: " + relative);
        continue;
      }
      const std::string inside = relative.substr(5);
      found.insert(inside);
      auto original =
          std::find_if(originals.begin(), originals.end(), [&](const Original& o) { return o.relative == inside; });
      if (original == originals.end()) {
        if (!damage.inTable) run.problems.push_back("unexpected file: " + inside);
        continue;
      }
      const int index = static_cast<int>(original - originals.begin());
      const std::string content = dadtest::ReadFile(item.path().string());
      const std::string expected(original->entry.content.begin(), original->entry.content.end());
      if (damage.entry != index && content != expected) run.problems.push_back("wrong content: " + inside);
      if (damage.entry == index && damage.inBody && content.size() != expected.size()) {
        run.problems.push_back("wrong size: " + inside);
      }
    }
    if (run.outcome == Outcome::Completed && !damage.inTable) {
      for (const Original& original : originals) {
        if (!found.count(original.relative)) run.problems.push_back("completed without " + original.relative);
      }
    }
  }

  void CheckDad(RunResult& run) const {
    const dadtest::DadResult dad = dadtest::RunDad({"test", "-q", "-p", kPassword, Archive()});
    const std::set<int> defined = {dad::kExitOk, dad::kExitEntriesFailed, dad::kExitNotArchive,
                                   dad::kExitWrongPassword};
    if (!defined.count(dad.status)) run.problems.push_back("dad test status " + std::to_string(dad.status));
    if (dad.status == dad::kExitOk && run.outcome != Outcome::Completed && !run.entriesNotWritten) {
      run.problems.push_back("dad test finds it sound, the run failed: " + run.box);
    }
  }

  // dad on four workers (entries in parallel, the igzip inflater) must come to
  // what the extractor's walk on one thread comes to: the same report, status
  // and files.
  void CheckWorkers(RunResult& run) const {
    const std::string archive = Archive();
    const dadtest::DadResult one = dadtest::RunDad({"test", "--json", "-j", "1", "-p", kPassword, archive});
    const dadtest::DadResult four = dadtest::RunDad({"test", "--json", "-j", "4", "-p", kPassword, archive});
    if (four.status != one.status || four.out != one.out || four.err != one.err) {
      run.problems.push_back("dad test -j 4 differs from -j 1: " + four.err + " / " + one.err);
    }
    if (one.status != dad::kExitOk && one.status != dad::kExitEntriesFailed) return;
    const std::string oneFolder = work_.File("one"), fourFolder = work_.File("four");
    const dadtest::DadResult oneExtract =
        dadtest::RunDad({"extract", "-q", "-j", "1", "-p", kPassword, archive, "-d", oneFolder});
    const dadtest::DadResult fourExtract =
        dadtest::RunDad({"extract", "-q", "-j", "4", "-p", kPassword, archive, "-d", fourFolder});
    if (fourExtract.status != oneExtract.status || fourExtract.err != oneExtract.err) {
      run.problems.push_back("dad extract -j 4 differs from -j 1: " + fourExtract.err + " / " + oneExtract.err);
    }
    if (dadtest::TreeOf(fourFolder) != dadtest::TreeOf(oneFolder))
      run.problems.push_back("dad extract -j 4 wrote other files");
    fs::remove_all(oneFolder);
    fs::remove_all(fourFolder);
  }

  static TempFolder* folder_;

 protected:
  static dad::ArchiveLayout* layout_;
  static dad::Bytes* archive_;
  TempFolder work_;
  int variants_ = 0;
  int failures_ = 0;
};

TempFolder* DamageSweep::folder_ = nullptr;
dad::ArchiveLayout* DamageSweep::layout_ = nullptr;
dad::Bytes* DamageSweep::archive_ = nullptr;

// A file cut short loses its magic, whatever the length.
TEST_F(DamageSweep, EveryTruncation) {
  std::vector<Variant> variants;
  for (size_t length = 0; length < archive_->size(); ++length) {
    variants.push_back(
        {"cut to " + std::to_string(length), dad::Bytes(archive_->begin(), archive_->begin() + length), {}});
  }
  Sweep(variants);
}

// Cutting the front leaves the trailer; once the cut reaches the table, the
// table starts before the file.
TEST_F(DamageSweep, EveryCutAtTheFront) {
  std::vector<Variant> variants;
  for (size_t count = 1; count < archive_->size(); ++count) {
    Damage damage;
    damage.inTable = static_cast<int64_t>(count) > layout_->tableOffset;
    variants.push_back({"first " + std::to_string(count) + " bytes cut",
                        dad::Bytes(archive_->begin() + count, archive_->end()), damage});
  }
  Sweep(variants);
}

// Every byte of the table and trailer; every 23rd byte of the long body.
TEST_F(DamageSweep, EveryChangedByte) {
  const dad::EntryLayout& longBody = layout_->entries.back();
  std::vector<Variant> variants;
  for (int64_t offset = layout_->tableOffset; offset < static_cast<int64_t>(archive_->size()); ++offset) {
    const bool inLongBody = offset >= longBody.bodyOffset && offset < longBody.bodyOffset + longBody.encryptedSize;
    if (inLongBody && (offset - longBody.bodyOffset) % 23 != 0) continue;
    for (uint8_t mask : {0xFF, 0x01}) {
      dad::Bytes bytes = *archive_;
      bytes[static_cast<size_t>(offset)] ^= mask;
      variants.push_back({"byte " + std::to_string(offset) + " xor " + std::to_string(mask), bytes, DamageAt(offset)});
    }
  }
  Sweep(variants);
}

}  // namespace
