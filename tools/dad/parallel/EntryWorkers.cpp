#include "dad/parallel/EntryWorkers.h"

#include "archive/PasswordCheck.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "archive/PasswordCheck.h"
#include "archive/Paths.h"
#include "archive/StoredNames.h"
#include "archive/WalkSeam.h"
#include "dad/parallel/EntryNames.h"
#include "dad/parallel/WorkerBodies.h"
#include "dad/host/Host.h"
#include "dad/host/Interruption.h"
#include "dad/parallel/Workers.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace dad {

namespace {

constexpr std::chrono::milliseconds kBarPeriod(100);
// An own part-file name longer than the walk's is taken only below this
// length, far from any system's limit on paths.
constexpr size_t kOwnPartPathLimit = 200;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Who last touched a path: as a file (written, made or moved over), and as a
// folder since then.
struct Touches {
  long lastFile = -1;
  std::vector<size_t> foldersSince;
};

// A worker's own state, made on the caller's thread, used on the worker's.
struct Worker {
  Worker(TMainForm& main, bool writeBehind) : engine(writeBehind) {
    auto archive = std::make_unique<TFileStream>(main.ArchivePath, TFileStream::Mode::OpenRead);
    if (!archive->IsOpen()) throw HostFault("cannot open the archive for a worker: " + LastSystemError());
    form.ArchiveStream = std::move(archive);
    form.ArchiveEnd = main.ArchiveEnd;
    form.Password = main.Password;
    form.Hooks.BodyEngine = &engine;
    form.Hooks.DecryptProgress = &Worker::OnDecrypt;
    WatchPartFiles(form);
  }

  // The bytes decrypted of the current body, as the body copy reports them;
  // a body taken again after the fast way failed counts again from 0. Each
  // report moves the bar, as on one thread: a single large entry moves it as
  // often as the walk's reports do.
  static void OnDecrypt(int32_t done) {
    Worker* self = CurrentWorker<Worker>();
    if (self == nullptr) return;
    GiveUpIfInterrupted(self->form);
    if (done <= self->entryDone) return;
    *self->total += done - self->entryDone;
    self->entryDone = done;
    self->show();
  }

  TMainForm form;
  WorkerBodies engine;
  std::atomic<int64_t>* total = nullptr;
  std::function<void()> show;
  int64_t entryDone = 0;
};

// The workers of one run and the bar they feed: bytes of bodies (extract:
// and of names, as its bar counts them), each entry counted whole once done.
class RunWorkers {
 public:
  RunWorkers(TMainForm& main, int count, bool extract, const std::vector<TEntryRecord>& entries, TerminalProgress& bar)
      : entries_(entries), bar_(bar), countNames_(extract) {
    const bool writeBehind = extract;
    for (int i = 0; i < std::max(std::min<int>(count, static_cast<int>(entries.size())), 1); ++i) {
      workers_.push_back(std::make_unique<Worker>(main, writeBehind));
      workers_.back()->total = &done_;
      workers_.back()->show = [this] { Show(); };
    }
  }

  TMainForm& Begin(int worker, size_t entry) {
    Worker& self = *workers_[static_cast<size_t>(worker)];
    CurrentWorker<Worker>() = &self;
    self.entryDone = 0;
    self.form.CurrentFileName = platform::ArchiveTextToUtf8(FileNamePart(entries_[entry].Name));
    if (countNames_) done_ += entries_[entry].NameLength;
    current_ = entry;
    return self.form;
  }

  void End(int worker, size_t entry) {
    Worker& self = *workers_[static_cast<size_t>(worker)];
    done_ += std::max<int64_t>(entries_[entry].Header.EncryptedSize - self.entryDone, 0);
    self.entryDone = 0;
  }

  // From any worker's thread and from the caller's.
  void Show() {
    const size_t entry = current_;
    if (entry >= entries_.size()) return;
    barLock_.Under([&] { bar_.Update(platform::ArchiveTextToUtf8(FileNamePart(entries_[entry].Name)), done_); });
  }

 private:
  const std::vector<TEntryRecord>& entries_;
  TerminalProgress& bar_;
  const bool countNames_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<int64_t> done_{0};
  std::atomic<size_t> current_{static_cast<size_t>(-1)};
  WorkerLock barLock_;
};

// The walk's files, written through the part file the plan gives and with
// the folders made under one lock.
class WorkerFiles : public TEntryOutput {
 public:
  WorkerFiles(const std::string& part, TKnownFolders& folders, WorkerLock& folderLock)
      : part_(part), folders_(folders), folderLock_(folderLock) {}

  std::string Place(const std::string& base, const std::string& name, std::string& problem) override {
    return EntryTargetPath(base, name, &problem);
  }
  std::string Write(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                    const std::string& path) override {
    return WriteEntry(form, entry, keys, path, part_,
                      [&] { folderLock_.Under([&] { MakeEntryFolders(path, folders_); }); });
  }

 private:
  const std::string& part_;
  TKnownFolders& folders_;
  WorkerLock& folderLock_;
};

}  // namespace

std::vector<EntryPlan> PlanEntries(const std::string& base, const std::vector<TEntryRecord>& entries) {
  const size_t count = entries.size();
  std::vector<std::string> targets(count);
  std::unordered_set<std::string> taken;  // every target and folder, case folded
  bool ownParts = true;
  const std::string partSuffix = Cp1252Upper(kPartSuffix);
  for (size_t i = 0; i < count; ++i) {
    targets[i] = EntryTargetPath(base, entries[i].Name);
    if (targets[i].empty()) continue;
    std::vector<std::string> names = FoldersBelow(base, targets[i]);
    names.push_back(targets[i]);
    for (const std::string& name : names) {
      const std::string folded = FoldedPath(name);
      taken.insert(folded);
      // A stored file or folder that a walk's part file could meet: only the
      // walk's own part files then give the walk's outcome, the part files
      // counting as names in the order below.
      if (EndsWith(folded, partSuffix)) ownParts = false;
    }
  }

  std::vector<EntryPlan> plans(count);
  std::unordered_map<std::string, Touches> touched;
  long lastBarrier = -1;
  std::vector<size_t> sinceBarrier;
  for (size_t i = 0; i < count; ++i) {
    const std::string& target = targets[i];
    if (target.empty()) continue;  // refused: it touches nothing
    EntryPlan& plan = plans[i];
    const std::string walkPart = PartFilePath(target);
    const std::string ownPart = target + kPartSuffix;
    const bool ownFits = ownPart.size() <= walkPart.size() || ownPart.size() < kOwnPartPathLimit;
    plan.part = ownParts && ownFits && !taken.count(FoldedPath(ownPart)) ? ownPart : walkPart;

    std::vector<size_t>& after = plan.after;
    auto asFile = [&](const std::string& path) {
      Touches& touches = touched[FoldedPath(path)];
      if (touches.lastFile >= 0) after.push_back(static_cast<size_t>(touches.lastFile));
      after.insert(after.end(), touches.foldersSince.begin(), touches.foldersSince.end());
      touches.lastFile = static_cast<long>(i);
      touches.foldersSince.clear();
    };
    asFile(target);
    asFile(plan.part);
    for (const std::string& folder : FoldersBelow(base, target)) {
      Touches& touches = touched[FoldedPath(folder)];
      if (touches.lastFile >= 0) after.push_back(static_cast<size_t>(touches.lastFile));
      touches.foldersSince.push_back(i);
    }
    if (lastBarrier >= 0) after.push_back(static_cast<size_t>(lastBarrier));
    if (target.find('~', base.size()) != std::string::npos) {
      after.insert(after.end(), sinceBarrier.begin(), sinceBarrier.end());
      lastBarrier = static_cast<long>(i);
      sinceBarrier.clear();
    } else {
      sinceBarrier.push_back(i);
    }
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    after.erase(std::remove(after.begin(), after.end(), i), after.end());
  }
  return plans;
}

int WorkersThatFit(int requested, bool extract, std::ostream& err) {
  if (requested <= 1) return requested;
  // Each worker holds the archive open, and for extract its part file; a few
  // more for whatever else is open meanwhile.
  const int perWorker = extract ? 2 : 1, spare = 8;
  const int fit = std::max((OpenFilesLeft() - spare) / perWorker, 1);
  if (requested <= fit) return requested;
  err << "dad: -j " << requested << " is more than the open files allow; taking " << fit
      << (fit == 1 ? " worker\n" : " workers\n");
  return fit;
}

void RemoveLeftoverParts(const std::string& base, const std::vector<TEntryRecord>& entries) {
  std::unordered_set<std::string> stored;
  std::vector<std::string> targets;
  for (const TEntryRecord& entry : entries) {
    const std::string target = EntryTargetPath(base, entry.Name);
    if (target.empty()) continue;
    targets.push_back(target);
    stored.insert(FoldedPath(target));
    for (const std::string& folder : FoldersBelow(base, target)) stored.insert(FoldedPath(folder));
  }
  for (const std::string& target : targets) {
    for (const std::string& part : {target + kPartSuffix, PartFilePath(target)}) {
      if (!stored.count(FoldedPath(part)) && platform::FileExists(part)) platform::DeleteFile(part);
    }
  }
}

void ExtractEntriesTogether(TMainForm& form, const std::vector<TEntryRecord>& entries, int workers,
                            TerminalProgress& bar) {
  BeginWalk(form);
  const std::string base = EntriesBaseFolder(form);
  const TEntryKeys keys = EntryKeysOf(form);
  const std::vector<EntryPlan> plans = PlanEntries(base, entries);

  struct Outcome {
    std::string path, problem;
  };
  std::vector<Outcome> outcomes(entries.size());
  TKnownFolders folders;
  WorkerLock folderLock;
  FinishedTasks board(entries.size());
  RunWorkers workforce(form, workers, true, entries, bar);
  RunTasks(
      entries.size(), workers,
      [&](int worker, size_t i) {
        TMainForm& own = workforce.Begin(worker, i);
        board.AwaitAll(plans[i].after);
        WorkerFiles files(plans[i].part, folders, folderLock);
        outcomes[i].path = ExtractEntry(own, entries[i], keys, base, files, outcomes[i].problem);
        workforce.End(worker, i);
        board.Finish(i);
      },
      [&] { workforce.Show(); }, kBarPeriod);

  for (size_t i = 0; i < entries.size(); ++i) NoteEntryOutcome(form, entries[i], outcomes[i].path, outcomes[i].problem);
  form.ExtractedFolder = base;
}

std::vector<std::string> TestEntriesTogether(
    TMainForm& form, const std::vector<TEntryRecord>& entries, int workers, TerminalProgress& bar,
    const std::function<std::string(TMainForm& form, const TEntryRecord& entry)>& problemOf) {
  std::vector<std::string> problems(entries.size());
  RunWorkers workforce(form, workers, false, entries, bar);
  RunTasks(
      entries.size(), workers,
      [&](int worker, size_t i) {
        TMainForm& own = workforce.Begin(worker, i);
        problems[i] = problemOf(own, entries[i]);
        workforce.End(worker, i);
      },
      [&] { workforce.Show(); }, kBarPeriod);
  return problems;
}

}  // namespace dad
