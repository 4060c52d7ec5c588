/*
 * Reads the feature matrix table into cases, prepares each case's folders and package, and judges
 * what a front end left and said against small rules per dimension. PrepareFolders must run before
 * WritePackage, since it makes root/pkg, and it fills Folders.prepared, which WritingBegun leaves
 * out when it looks for the front end's own files. The expectations form a chain: ReachOf (the
 * event) and Fails (the target) give each entry's Fate, those give the case's Verdict, and each
 * front end turns the verdict into expected Words. Problems gathers every mismatch as one line,
 * and Report turns those lines into failures, or into a known-failure note.
 */
#include "support/FeatureMatrix_native.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/Noise.h"
#include "support/Signing_native.h"
#include "support/TempFolder.h"
#include "support/ZeroRun_native.h"

namespace fs = std::filesystem;

namespace matrix {
namespace {

// Cases known to fail on main, each with its reason in one line, as
// {[](const Case& c) { return c.front == Front::Silent && ...; }, "why"}. The
// matrix reports them as such, and fails a listed case once it holds, so that
// it is taken off the list.
struct KnownFailure {
  // Report takes the reason of the last entry whose predicate holds for the case.
  bool (*applies)(const Case&);
  const char* reason;
};
// With the list empty, Report fails every problem of every case.
const std::vector<KnownFailure> kKnownFailures = {};

// The values as the table writes them, in the order of the enums.
const char* const kForms[] = {"classic", "hardened"};
const char* const kSignings[] = {"unsigned", "signed"};
const char* const kFronts[] = {"window", "silent", "dad-j1", "dad-j4", "dad-exe"};
const char* const kDestinations[] = {"plain", "cyrillic", "long", "unmakeable"};
const char* const kTargets[] = {"new", "existing", "read-only", "folder"};
const char* const kEvents[] = {"end",    "cancel",  "wrong-password", "damaged",
                               "ctrl-c", "sigterm", "kill",           "session-end"};

// Maps a word to the value whose number is its index in names, so each array must keep its enum's
// order. An unknown word leaves value as it was and gives false.
template <typename Value, size_t N>
bool Parse(const std::string& word, const char* const (&names)[N], Value& value) {
  for (size_t i = 0; i < N; ++i) {
    if (word == names[i]) {
      value = static_cast<Value>(i);
      return true;
    }
  }
  return false;
}

// The table's cases, or one case numbered 0 whose words say why it cannot
// be read.
std::vector<Case> ReadTable() {
  // The path is a string literal from the build, so it joins the message at compile time.
  // Returning a case numbered 0 that carries the reason, rather than an empty list, lets a test
  // still run and name why.
  std::ifstream in(OMBRIX_FEATURE_MATRIX);
  if (!in) return {Case{0, {}, {}, {}, {}, {}, {}, "cannot read " OMBRIX_FEATURE_MATRIX}};
  std::vector<Case> cases;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and lines beginning with '#' are the table's comments.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Case c;
    std::string form, signing, front, destination, target, event;
    int isSigned = 0;
    // A line needs a number and then six known words in order. Words after the sixth are not read.
    // The first bad line discards every case read so far.
    if (!(words >> c.number >> form >> signing >> front >> destination >> target >> event) ||
        !Parse(form, kForms, c.form) || !Parse(signing, kSignings, isSigned) || !Parse(front, kFronts, c.front) ||
        !Parse(destination, kDestinations, c.destination) || !Parse(target, kTargets, c.target) ||
        !Parse(event, kEvents, c.event)) {
      return {Case{0, {}, {}, {}, {}, {}, {}, "a line the matrix does not know: " + line}};
    }
    c.isSigned = isSigned != 0;
    // The words are rebuilt with single spaces, so TestName and PrintTo see one form however the
    // table spaces them.
    c.words = form + " " + signing + " " + front + " " + destination + " " + target + " " + event;
    cases.push_back(c);
  }
  return cases;
}

// The package's entries, in table order.
struct PackedEntry {
  const char* stored;
  const char* relative;
};
// Indexes into kEntries, in package order.
enum EntryIndex { kG, kA, kB };
// The stored names are the Windows paths inside the archive. The relative ones are where each
// entry lands under the base.
const PackedEntry kEntries[] = {
    {"C:\\Docs\\gross.bin", "Docs/gross.bin"}, {"C:\\Docs\\a.txt", "Docs/a.txt"}, {"C:\\b.txt", "b.txt"}};

// A long G: the zero run a Cancel waits for to the end (some seconds in the
// emulated 32-bit Wine); the others are cut short, and take dad's fast
// inflater seconds as well (some 32 MB in the archive). What it writes is
// 16 MiB of zeros.
constexpr int kLongWrittenMiB = 16;
// The inflated size handed to ZeroRun: 256 MiB for Cancel, whose run is read to its end, and 32768
// MiB for the interruptions, which cut it short.
int LongInflatedMiB(Event event) { return event == Event::Cancel ? 256 : 32768; }

// What each entry's file must hold when written whole, compared byte for byte in CheckEntries. For
// a G that the event must meet mid-write this is 16 << 20 = 16777216 zero bytes; otherwise it is
// NoiseLetters' text.
std::string Content(const Case& c, int entry) {
  switch (entry) {
    case kG:
      return ComesWhileWriting(c.event) ? std::string(size_t{kLongWrittenMiB} << 20, '\0') : NoiseLetters(3000, 7);
    case kA: return "alpha";
    default: return "beta";
  }
}

// A long G comes whole from ZeroRun and skips the copy below. Otherwise the entry holds Content's
// bytes at level 9 for G and B, while A gets no zlibLevel, which makes it the stored entry.
dad::WriterEntry WriterEntryOf(const Case& c, int entry) {
  if (entry == kG && ComesWhileWriting(c.event))
    return ZeroRun(kEntries[kG].stored, LongInflatedMiB(c.event), kLongWrittenMiB);
  dad::WriterEntry written;
  written.name = kEntries[entry].stored;
  const std::string content = Content(c, entry);
  written.content.assign(content.begin(), content.end());
  if (entry != kA) written.zlibLevel = 9;
  return written;
}

void WriteHostFile(const std::string& path, const std::string& content) {
  // Parent folders are made first, so a target under a destination that does not exist yet can
  // still be prepared.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string HostFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file; a file that cannot be opened reads as empty.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// For example "old Docs/a.txt" for A, so a prepared target never holds what the entry would write
// over it.
std::string OldContent(int entry) { return std::string("old ") + kEntries[entry].relative; }
const char kInside[] = "inside";

std::string RelativeDestination(Destination destination) {
  switch (destination) {
    case Destination::Plain: return "ziel";
    case Destination::Cyrillic: return "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Иван
    case Destination::Long: {
      // Longer than MAX_PATH (260) by itself, as dad is handed it; under the
      // test's folder the more so.
      std::string path = "lang";
      // Each step adds 30 bytes (the phrase plus one digit). After nine steps the path has 274
      // bytes, still within 300, so a tenth makes it 304.
      for (int i = 0; path.size() <= 300; ++i) path += "/ein recht langer Ordnername " + std::to_string(i);
      return path;
    }
    // PrepareFolders puts a plain file at "blockiert", so this folder cannot be made.
    case Destination::Unmakeable: return "blockiert/ziel";
  }
  // Reached only for a value outside the enum.
  return "";
}

bool IsDad(Front front) { return front == Front::DadJ1 || front == Front::DadJ4 || front == Front::DadExe; }
bool Interrupts(Event event) {
  return event == Event::CtrlC || event == Event::Sigterm || event == Event::Kill || event == Event::SessionEnd;
}
// The window does not refuse an unmakeable destination; PrepareFolders gives it the package's
// folder as its base instead.
bool RefusesDestination(const Case& c) { return c.destination == Destination::Unmakeable && c.front != Front::Window; }
bool TargetRefused(Target target) { return target == Target::ReadOnly || target == Target::Folder; }

// The event's rule: which entries the run takes up.
enum class Reach { Taken, Untouched, GivenUp, MaybeTaken };
// Worked: Ctrl-C with dad-j4 gives G GivenUp and A and B MaybeTaken, while with dad-j1 A and B are
// Untouched. A wrong password or a refused destination touches nothing, whatever the front end.
Reach ReachOf(const Case& c, int entry) {
  if (RefusesDestination(c) || c.event == Event::WrongPassword) return Reach::Untouched;
  // Cancel finishes the entry being written and begins no other.
  if (c.event == Event::Cancel) return entry == kG ? Reach::Taken : Reach::Untouched;
  if (!Interrupts(c.event)) return Reach::Taken;
  if (entry == kG) return Reach::GivenUp;
  // Other workers (dad.exe has two at least) may have taken the later
  // entries before the interruption.
  return c.front == Front::DadJ4 || c.front == Front::DadExe ? Reach::MaybeTaken : Reach::Untouched;
}

// The target's rule, with the damaged entry: a refused or damaged entry
// leaves what stood there.
bool Fails(const Case& c, int entry) { return TargetRefused(c.target) || (c.event == Event::Damaged && entry == kG); }

enum class Fate { Written, Kept, WrittenOrKept };
// An entry is Kept where the run left it, gave it up, or the target refused it. For example,
// Damaged onto existing files makes G Taken but failing, so it is Kept, while A and B are Written.
Fate FateOf(const Case& c, int entry) {
  const Reach reach = ReachOf(c, entry);
  if (reach == Reach::Untouched || reach == Reach::GivenUp || Fails(c, entry)) return Fate::Kept;
  return reach == Reach::MaybeTaken ? Fate::WrittenOrKept : Fate::Written;
}

// Only an entry the run took and could not write is named in the error words; a given-up or
// untouched one is not.
bool NamedAsFailed(const Case& c, int entry) { return ReachOf(c, entry) == Reach::Taken && Fails(c, entry); }

enum class Verdict { AllWritten, SomeNotWritten, WrongPassword, DestinationRefused, Interrupted, Killed };
// The order matters: a kill comes first because its words go unchecked, and an interruption comes
// before any entry's failure. Worked: Cancel onto read-only targets in a plain destination takes
// G, which fails, so the verdict is SomeNotWritten naming only C:\Docs\gross.bin.
Verdict VerdictOf(const Case& c) {
  if (c.event == Event::Kill) return Verdict::Killed;
  // dad unlocks the archive before it makes the destination.
  if (RefusesDestination(c) && !(IsDad(c.front) && c.event == Event::WrongPassword)) return Verdict::DestinationRefused;
  if (c.event == Event::WrongPassword) return Verdict::WrongPassword;
  if (Interrupts(c.event)) return Verdict::Interrupted;
  for (int entry : {kG, kA, kB})
    if (NamedAsFailed(c, entry)) return Verdict::SomeNotWritten;
  return Verdict::AllWritten;
}

std::vector<std::string> FailedNames(const Case& c) {
  std::vector<std::string> names;
  for (int entry : {kG, kA, kB})
    if (NamedAsFailed(c, entry)) names.push_back(kEntries[entry].stored);
  return names;
}

// The front end's rule: its words and status for the verdict. A line ending
// in '*' stands for every line that begins with what comes before it.
struct Words {
  // False only from Unchecked, which makes CheckWords skip both the words and the status.
  bool checked = true;
  int status = 0;
  bool anyNonZero = false;  // a failure, whichever; and some words, whichever
  std::vector<std::string> lines;
  // nullopt where nothing started is checked. CheckWords compares only when both this and Said's
  // children are set.
  std::optional<std::string> children;
  // Wine's server kills a program whose exit takes it more than a second,
  // which a loaded machine can make dad.exe's exit after Ctrl-C do.
  bool orEndedByWine = false;
};

// A killed program's words and status are not its own.
Words Unchecked() {
  Words words;
  words.checked = false;
  return words;
}

const char kNotAll[] = "Nicht alle Dateien konnten entpackt werden!";
const char kChecksumError[] =
    "Pr\xC3\xBC"
    "fsummenfehler";

// Cancel with nothing failed still gives AllWritten, with "" as the programs started. The window
// never gets DestinationRefused, since RefusesDestination leaves it out. Its error box is the
// caption, kNotAll, then each failed stored name on its own line.
Words WindowWords(const Case& c, Verdict verdict) {
  switch (verdict) {
    case Verdict::AllWritten:
      // Completion actions only after a run that was not cancelled.
      return {true, 0, false, {}, c.event == Event::End ? "explorer.exe" : ""};
    case Verdict::SomeNotWritten: {
      Words words{true, 0, false, {"DAD Fehler", kNotAll}, ""};
      for (const std::string& name : FailedNames(c)) words.lines.push_back(name);
      return words;
    }
    case Verdict::WrongPassword: return {true, 0, false, {"DAD Fehler", kChecksumError}, ""};
    case Verdict::Interrupted: return {true, 0, false, {}, ""};
    default: return Unchecked();
  }
}

// Each failed line ends in '*', so anything may follow the name's colon. kNotAll comes last, and
// the status is 1.
Words SilentWords(const Case& c, Verdict verdict) {
  switch (verdict) {
    case Verdict::AllWritten: return {true, 0, false, {"Dateien entschl\xC3\xBCsselt"}, ""};
    case Verdict::SomeNotWritten: {
      Words words{true, 1, false, {}, ""};
      for (const std::string& name : FailedNames(c)) words.lines.push_back("Nicht entpackt: " + name + ": *");
      words.lines.push_back(kNotAll);
      return words;
    }
    case Verdict::WrongPassword: return {true, 4, false, {kChecksumError}, ""};
    // Its words and status are being decided: that it refuses is not.
    case Verdict::DestinationRefused: return {true, 0, true, {}, ""};
    case Verdict::Interrupted: return {true, 5, false, {"Sitzung beendet"}, ""};
    default: return Unchecked();
  }
}

// 128 and the signal's number, as a shell shows a signal's end; the session's
// end reaches dad on Linux as SIGHUP (scripts/feature-matrix).
int InterruptedStatus(Event event) {
  // Worked: SIGTERM (15) gives 143, SIGHUP (1) gives 129, and the default for Ctrl-C's SIGINT (2)
  // is 130.
  switch (event) {
    case Event::Sigterm: return 143;
    case Event::SessionEnd: return 129;
    default: return 130;
  }
}

Words DadWords(const Case& c, const Folders& folders, Verdict verdict) {
  // The package as "pkg/ombrix.exe", its path relative to the root.
  const std::string prefix = "dad: pkg/ombrix.exe: ";
  switch (verdict) {
    case Verdict::AllWritten: return {true, 0, false, {}, std::nullopt};
    case Verdict::SomeNotWritten: {
      Words words{true, 1, false, {}, std::nullopt};
      for (const std::string& name : FailedNames(c)) words.lines.push_back(prefix + name + ": not written: *");
      return words;
    }
    case Verdict::WrongPassword: return {true, 4, false, {prefix + "wrong password"}, std::nullopt};
    case Verdict::DestinationRefused:
      return {true, 2, false, {"dad: " + folders.relativeDestination + ": cannot create the folder"}, std::nullopt};
    case Verdict::Interrupted:
      // The sixth member, orEndedByWine, is set for dad.exe alone.
      return {true,         InterruptedStatus(c.event),
              false,        {"dad: interrupted; the files not written whole were removed"},
              std::nullopt, c.front == Front::DadExe};
    default: return Unchecked();
  }
}

Words ExpectedWords(const Case& c, const Folders& folders) {
  const Verdict verdict = VerdictOf(c);
  switch (c.front) {
    case Front::Window: return WindowWords(c, verdict);
    case Front::Silent: return SilentWords(c, verdict);
    default: return DadWords(c, folders, verdict);
  }
}

// A pattern "abc*" matches any line beginning with "abc"; a line shorter than the prefix compares
// unequal. Without '*' the line must be equal to the pattern.
bool LineMatches(const std::string& line, const std::string& pattern) {
  if (!pattern.empty() && pattern.back() == '*')
    return line.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return line == pattern;
}

// For example {"a", "b"} gives "[a | b]", and no lines give "[]".
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " | ") + line;
  return "[" + text + "]";
}

// With anyNonZero, any nonzero status and any non-empty list of lines pass. Otherwise the status
// must equal words.status, or be -SIGKILL where orEndedByWine allows Wine's kill. The lines must
// match their patterns one to one, in order.
void CheckWords(const Case& c, const Folders& folders, const Said& said, std::vector<std::string>& problems) {
  const Words words = ExpectedWords(c, folders);
  if (!words.checked) return;
  const bool endedByWine = words.orEndedByWine && said.status == -SIGKILL;
  if (words.anyNonZero ? said.status == 0 : said.status != words.status && !endedByWine) {
    problems.push_back("exit status " + std::to_string(said.status) + ", not " +
                       (words.anyNonZero ? std::string("a failure") : std::to_string(words.status)));
  }
  bool match = said.lines.size() == words.lines.size();
  for (size_t i = 0; match && i < said.lines.size(); ++i) match = LineMatches(said.lines[i], words.lines[i]);
  if (words.anyNonZero) match = !said.lines.empty();
  if (!match)
    problems.push_back("said " + Joined(said.lines) + ", not " + (words.anyNonZero ? "why" : Joined(words.lines)));
  if (words.children && said.children && *said.children != *words.children)
    problems.push_back("started \"" + *said.children + "\", not \"" + *words.children + "\"");
}

bool ReadOnly(const std::string& path) {
  // Read-only here means no write bit for owner, group or others. A path that stat cannot read
  // counts as not read-only.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// What stood at an entry's target before the run, checked as it is now.
std::string KeptProblem(const Case& c, const std::string& path, int entry) {
  // Returns "" when the target stands as before. For a New target nothing may stand at the path;
  // is_symlink catches a dangling link, which fs::exists, following it, would miss.
  switch (c.target) {
    case Target::New:
      if (fs::is_regular_file(path))
        return "made, though not written (" + std::to_string(fs::file_size(path)) + " bytes)";
      return fs::exists(path) || fs::is_symlink(path) ? "made, though not written" : "";
    case Target::Existing:
      return fs::is_regular_file(path) && HostFileText(path) == OldContent(entry) ? "" : "not kept as it was";
    case Target::ReadOnly:
      if (!fs::is_regular_file(path) || HostFileText(path) != OldContent(entry)) return "not kept as it was";
      return ReadOnly(path) ? "" : "no longer read-only";
    case Target::Folder:
      return fs::is_directory(path) && HostFileText(path + "/inside.txt") == kInside ? "" : "the folder not kept";
  }
  return "";
}

void CheckEntries(const Case& c, const Folders& folders, std::vector<std::string>& problems) {
  // An empty base means nothing may land, and CheckStrays then reports anything that did.
  if (folders.base.empty()) return;
  for (int entry : {kG, kA, kB}) {
    const std::string path = folders.base + "/" + kEntries[entry].relative;
    const bool written = fs::is_regular_file(path) && HostFileText(path) == Content(c, entry);
    const std::string kept = KeptProblem(c, path, entry);
    const Fate fate = FateOf(c, entry);
    std::string problem;
    // Written needs the whole content, Kept needs KeptProblem's empty answer, and WrittenOrKept
    // fails only when neither holds.
    if (fate == Fate::Written && !written) problem = "not written whole";
    if (fate == Fate::Kept) problem = kept;
    if (fate == Fate::WrittenOrKept && !written && !kept.empty()) problem = "neither written whole nor kept";
    if (!problem.empty()) problems.push_back(std::string(kEntries[entry].relative) + ": " + problem);
  }
}

// Everything under the root that no rule accounts for: part files, files
// and folders outside the destination or beside the entries.
void CheckStrays(const Case& c, const Folders& folders, std::vector<std::string>& problems) {
  // The known paths are the package and its folder, the blocking file, the folders from base up to
  // just below the root, Docs, and each entry's path. For a folder target that path is a folder
  // holding inside.txt.
  std::set<std::string> files = {folders.package}, folderSet = {fs::path(folders.package).parent_path().string()};
  if (c.destination == Destination::Unmakeable) files.insert(folders.root + "/blockiert");
  if (!folders.base.empty()) {
    // Climbs until the path is no longer longer than root, so root itself is left out; the
    // iterator never lists root.
    for (fs::path up = folders.base; up.string().size() > folders.root.size(); up = up.parent_path())
      folderSet.insert(up.string());
    folderSet.insert(folders.base + "/Docs");
    for (const PackedEntry& entry : kEntries) {
      const std::string path = folders.base + "/" + entry.relative;
      if (c.target == Target::Folder) {
        folderSet.insert(path);
        files.insert(path + "/inside.txt");
      } else {
        files.insert(path);
      }
    }
  }
  std::error_code error;
  // With error_code, a folder that vanishes or cannot be read ends the walk instead of throwing.
  for (fs::recursive_directory_iterator it(folders.root, error), end; !error && it != end; it.increment(error)) {
    const std::string path = it->path().string();
    // The iterator's paths begin with root and "/", so this is the part below the root.
    const std::string relative = path.substr(folders.root.size() + 1);
    if (it->is_directory()) {
      if (!folderSet.count(path)) problems.push_back("stray folder: " + relative);
    } else if (!files.count(path)) {
      // The part file's mark may stand anywhere in the path, in any folder.
      const bool part = relative.find(".ombrix-part") != std::string::npos;
      problems.push_back((part ? "part file left: " : "stray file: ") + relative);
    }
  }
}

const signing::Certificate& TestCertificate() {
  // Made once, on first use, and kept for the process, so every signed case shares one key folder
  // and certificate.
  static const TempFolder keys;
  static const signing::Certificate certificate(keys.Path());
  return certificate;
}

// Every file it makes goes into prepared, so WritingBegun does not take it for the front end's
// writing. A read-only target loses all three write bits after it is written. A folder target is
// made by writing inside.txt into it.
void PrepareTarget(Target target, const std::string& path, int entry, std::set<std::string>& prepared) {
  switch (target) {
    case Target::New: return;
    case Target::Existing:
    case Target::ReadOnly:
      WriteHostFile(path, OldContent(entry));
      prepared.insert(path);
      if (target == Target::ReadOnly)
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
      return;
    case Target::Folder:
      WriteHostFile(path + "/inside.txt", kInside);
      prepared.insert(path + "/inside.txt");
      return;
  }
}

}  // namespace

void PrintTo(const Case& c, std::ostream* os) { *os << "case " << c.number << " (" << c.words << ")"; }

// Keeps cases of the given fronts in table order. A case numbered 0 is kept once for each front
// asked, so an unreadable table still yields a failing test.
std::vector<Case> CasesOf(std::initializer_list<Front> fronts) {
  std::vector<Case> chosen;
  for (const Case& c : ReadTable()) {
    for (Front front : fronts)
      if (c.number == 0 || c.front == front) chosen.push_back(c);
  }
  return chosen;
}

// For example "read-only" and the spaces both become '_'.
std::string TestName(const Case& c) {
  std::string name = "case" + std::to_string(c.number) + "_" + c.words;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

bool ComesWhileWriting(Event event) { return event == Event::Cancel || Interrupts(event); }

// WritePackage always uses "geheim", so only the WrongPassword case types something else.
std::string TypedPassword(const Case& c) { return c.event == Event::WrongPassword ? "falsch" : "geheim"; }

// The base is the destination, except with an unmakeable destination: there it is the package's
// folder for the window, and empty for every other front end.
Folders PrepareFolders(const Case& c, const std::string& root) {
  Folders folders;
  folders.root = root;
  folders.package = root + "/pkg/ombrix.exe";
  folders.prepared.insert(folders.package);
  fs::create_directories(root + "/pkg");
  folders.relativeDestination = RelativeDestination(c.destination);
  folders.destination = root + "/" + folders.relativeDestination;
  if (c.destination == Destination::Unmakeable) {
    WriteHostFile(root + "/blockiert", "kein Ordner");
    folders.prepared.insert(root + "/blockiert");
    // The window extracts into the package's folder then, as it always has.
    if (c.front == Front::Window) folders.base = root + "/pkg";
  } else {
    folders.base = folders.destination;
  }
  if (!folders.base.empty()) {
    for (int entry : {kG, kA, kB})
      PrepareTarget(c.target, folders.base + "/" + kEntries[entry].relative, entry, folders.prepared);
  }
  return folders;
}

// spec comes by value, so setting the password and entries here leaves the caller's spec as it
// was.
void WritePackage(const Case& c, dad::ArchiveSpec spec, const Folders& folders) {
  spec.password = "geheim";
  spec.entries.clear();
  for (int entry : {kG, kA, kB}) spec.entries.push_back(WriterEntryOf(c, entry));
  if (c.form == Form::Hardened) {
    // Small, so that the key is derived at once even in the emulated Wine.
    spec.hardened = dad::HardenedSpec{1024, 1, 1, std::nullopt};
    spec.magic = dad::HardenedMagic(false);
  }
  // A signed case writes the archive beside the package first and signs it into place, so the
  // damage is in the bytes that get signed.
  const std::string written = c.isSigned ? folders.root + "/unsigned.exe" : folders.package;
  const dad::ArchiveLayout layout = dad::WriteArchive(spec, written);
  if (c.event == Event::Damaged) {
    // Flips bit 0x40 of G's first body byte; for example 0x78 becomes 0x38.
    const int64_t at = layout.entries[kG].bodyOffset;
    std::ifstream in(written, std::ios::binary);
    in.seekg(at);
    const uint8_t byte = static_cast<uint8_t>(in.get());
    in.close();
    dad::PatchFile(written, at, {static_cast<uint8_t>(byte ^ 0x40)});
  }
  if (c.isSigned) {
    if (signing::Sign(TestCertificate(), written, folders.package) != 0)
      throw std::runtime_error("osslsigncode could not sign " + written);
    // Otherwise the unsigned copy would show up as a stray file under the root.
    fs::remove(written);
  }
}

bool KilledEntryGone(const Case& c, const Folders& folders) {
  // For a New target nothing may stand at G's path, while existing targets keep their files; and
  // no part file may remain anywhere under the root.
  if (c.target == Target::New && !folders.base.empty() && fs::exists(folders.base + "/" + kEntries[kG].relative))
    return false;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folders.root, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().find(".ombrix-part") != std::string::npos) return false;
  }
  return true;
}

bool WritingBegun(const Folders& folders) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folders.root, error), end; !error && it != end; it.increment(error)) {
    std::error_code gone;
    // On error file_size returns the all-ones value, which passes the size test, so !gone must
    // hold too. A file that vanished after listing does not count as under way.
    if (it->is_regular_file() && !folders.prepared.count(it->path().string()) &&
        fs::file_size(it->path(), gone) >= kUnderWay && !gone)
      return true;
  }
  return false;
}

// Lists only entries whose fate is surely Written; WrittenOrKept entries are left out.
std::vector<std::string> WrittenFiles(const Case& c) {
  std::vector<std::string> written;
  for (int entry : {kG, kA, kB})
    if (FateOf(c, entry) == Fate::Written) written.push_back(kEntries[entry].relative);
  return written;
}

// The lines come in this order: the entries, then the strays, then the words.
std::vector<std::string> Problems(const Case& c, const Folders& folders, const Said& said) {
  std::vector<std::string> problems;
  CheckEntries(c, folders, problems);
  CheckStrays(c, folders, problems);
  CheckWords(c, folders, said, problems);
  return problems;
}

void Report(const Case& c, const std::vector<std::string>& problems) {
  const char* known = nullptr;
  for (const KnownFailure& failure : kKnownFailures)
    if (failure.applies(c)) known = failure.reason;
  const std::string title = "case " + std::to_string(c.number) + " (" + c.words + ")";
  // An unlisted case fails once per problem.
  if (!known) {
    for (const std::string& problem : problems) ADD_FAILURE() << title << ": " << problem;
    return;
  }
  if (problems.empty()) {
    ADD_FAILURE() << title << " is listed as known to fail (" << known
                  << ") but holds now: take it off kKnownFailures in tests/support/FeatureMatrix_native.cpp";
    return;
  }
  // A listed case that still fails is printed to standard output and recorded as a test property,
  // and nothing fails.
  std::cout << "[  KNOWN   ] " << title << ": " << known << "\n";
  for (const std::string& problem : problems) std::cout << "             " << problem << "\n";
  ::testing::Test::RecordProperty("KnownFailure", known);
}

}  // namespace matrix
