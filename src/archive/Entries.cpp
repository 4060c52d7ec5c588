#include "archive/Entries.h"

#include "archive/EntryBody.h"
#include "archive/EntryTable.h"
#include "archive/Format.h"
#include "archive/FormControls.h"
#include "archive/PasswordCheck.h"
#include "archive/Paths.h"
#include "archive/StoredNames.h"
#include "base/Percent.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <exception>
#include <functional>
#include <optional>

namespace {

// The part file is named after the target, or short when that is shorter, so
// that a target whose name or path is near the limit still has room for it.
const std::string kShortPartName = std::string("~") + kPartSuffix;

}  // namespace

std::string EntriesBaseFolder(const TMainForm& form) {
  if (!form.DestinationExists) return form.ExeFolder;
  std::string base = form.Destination;
  if (base.empty() || base.back() != '\\') base += '\\';
  return base;
}

std::string PartFilePath(const std::string& target) {
  const std::string named = target + kPartSuffix;
  const std::string shortName = target.substr(0, target.find_last_of("\\/") + 1) + kShortPartName;
  return shortName.size() < named.size() ? shortName : named;
}

void RemoveOpenPartFile(TMainForm& form) {
  if (form.Hooks.OpenPartFile == nullptr) return;
  form.Hooks.OpenPartFile->Close();
  platform::DeleteFile(form.Hooks.OpenPartPath);
  form.Hooks.OpenPartFile = nullptr;
}

namespace {

// Names the part file in the form for as long as it is open here.
class TOpenPartFile {
 public:
  TOpenPartFile(TMainForm& form, TFileStream& file, const std::string& path) : form_(form) {
    form.Hooks.OpenPartFile = &file;
    form.Hooks.OpenPartPath = path;
  }
  ~TOpenPartFile() { form_.Hooks.OpenPartFile = nullptr; }
  TOpenPartFile(const TOpenPartFile&) = delete;
  TOpenPartFile& operator=(const TOpenPartFile&) = delete;

 private:
  TMainForm& form_;
};

void NotePartFile(TMainForm& form, const std::string& part, TPartFileStep step) {
  if (form.Hooks.PartFileNoted) form.Hooks.PartFileNoted(form, part, step);
}

// A target that does not exist yet is made under its own name, one path call,
// and marked to be deleted when closed until its body is whole, so that a
// failure, a crash or a kill leaves nothing. False when it could not be made
// so (a file of that name exists, or the system lacks the mark): nothing was
// read or written then. True with the entry's outcome in `problem` otherwise.
bool WriteNewFile(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, const std::string& path,
                  std::string& problem) {
  {
    NotePartFile(form, path, TPartFileStep::Making);
    TFileStream file(path, TFileStream::Mode::CreateNew);
    NotePartFile(form, path, file.IsOpen() ? TPartFileStep::Made : TPartFileStep::NotMade);
    if (!file.IsOpen()) return false;
    TOpenPartFile open(form, file, path);
    if (!ReadEntryContent(form, entry, keys, file, &problem)) {
      // the file goes as it is closed
    } else if (!file.KeepOnClose()) {
      problem = kFileNotPutInPlace;
    } else if (!file.Close()) {
      problem = "the file cannot be written whole";
      platform::DeleteFile(path);  // made by this walk: nothing older is lost
    }
  }
  NotePartFile(form, path, TPartFileStep::Gone);
  return true;
}

// The nearest folder of `path` that exists: the base folder at the latest.
std::string NearestExistingFolder(const std::string& path) {
  std::string folder = FolderPart(path);
  while (folder.size() > 1 && !platform::FolderExists(folder)) {
    folder.pop_back();  // its backslash
    const std::string above = FolderPart(folder);
    if (above.size() >= folder.size()) break;
    folder = above;
  }
  return folder;
}

// Opens the part file: a new one, deleted when closed until kept, so that a
// crash or a kill leaves nothing; where the system cannot mark it, or a part
// file of that name is left from an earlier run, one that replaces it.
// `marked` says which.
void OpenCheckedPart(std::optional<TFileStream>& file, const std::string& part, bool& marked) {
  file.emplace(part, TFileStream::Mode::CreateNew);
  marked = file->IsOpen();
  if (!marked) file.emplace(part, TFileStream::Mode::Create);
}

// Streams the body into the part file `part`, marked to be deleted when closed
// until it is whole (OpenCheckedPart), so that a crash or a kill leaves no
// part file either. `made` says whether the part file was made. Why the body
// is not there whole, or "".
std::string WritePartFile(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, const std::string& part,
                          bool& made) {
  std::string problem;
  NotePartFile(form, part, TPartFileStep::Making);
  std::optional<TFileStream> file;
  bool marked = false;
  OpenCheckedPart(file, part, marked);
  made = file->IsOpen();
  NotePartFile(form, part, made ? TPartFileStep::Made : TPartFileStep::NotMade);
  TOpenPartFile open(form, *file, part);
  if (!made) {
    problem = kFileNotCreated;
  } else if (!ReadEntryContent(form, entry, keys, *file, &problem)) {
    // a marked file goes as it is closed
  } else if (marked && !file->KeepOnClose()) {
    problem = kFileNotPutInPlace;
  } else if (!file->Close()) {
    problem = "the file cannot be written whole";
  }
  return problem;
}

// Streamed beside the existing target and moved over it once complete (see
// kPartSuffix). Replacing a read-only file is refused here (MoveFileReplacing).
std::string WriteThroughPartFile(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                 const std::string& path, const std::string& part) {
  bool made = false;
  std::string problem = WritePartFile(form, entry, keys, part, made);
  if (problem.empty() && !platform::MoveFileReplacing(part, path)) problem = kFileNotPutInPlace;
  if (!problem.empty() && made) platform::DeleteFile(part);
  NotePartFile(form, part, TPartFileStep::Gone);
  return problem;
}

// The part file of hardened entry `index` bound for `target`: in the nearest
// of its folders that exists.
std::string CheckedPartPath(const std::string& target, int32_t index) {
  return NearestExistingFolder(target) + "~" + std::to_string(index) + kPartSuffix;
}

// A hardened entry written to `path` (see WriteEntry): its folders are made
// (`makeFolders`) and the part moved to `path` only once its tag matches.
std::string ExtractCheckedEntryFile(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                    const std::string& path, const std::function<void()>& makeFolders) {
  const std::string part = CheckedPartPath(path, entry.Index);
  bool made = false;
  std::string problem = WritePartFile(form, entry, keys, part, made);
  if (problem.empty()) {
    makeFolders();
    // As in today's form: a file in the way of its folders fails the entry as
    // one that cannot be created, a folder in the way of its file as one that
    // cannot be put in place.
    if (!platform::FolderExists(FolderPart(path))) {
      problem = kFileNotCreated;
    } else if (!platform::MoveFileReplacing(part, path)) {
      problem = kFileNotPutInPlace;
    }
  }
  if (!problem.empty() && made) platform::DeleteFile(part);
  NotePartFile(form, part, TPartFileStep::Gone);
  return problem;
}

// An entry of today's form written to `path`, its folders made (see
// WriteEntry).
std::string ExtractEntryFile(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                             const std::string& path, const std::string& part) {
  std::string problem;
  if (WriteNewFile(form, entry, keys, path, problem)) return problem;
  return WriteThroughPartFile(form, entry, keys, path, part);
}

}  // namespace

std::string WriteEntry(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, const std::string& path,
                       const std::string& part, const std::function<void()>& makeFolders) {
  if (keys.Authenticated) return ExtractCheckedEntryFile(form, entry, keys, path, makeFolders);
  makeFolders();
  return ExtractEntryFile(form, entry, keys, path, part);
}

std::string ExtractEntry(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, const std::string& base,
                         TEntryOutput& output, std::string& problem) {
  try {
    const std::string path = output.Place(base, entry.Name, problem);
    if (!path.empty()) problem = output.Write(form, entry, keys, path);
    if (problem.empty()) return path;
  } catch (const std::exception& error) {
    problem = error.what();
  } catch (...) {
    problem = "it cannot be written";
  }
  try {
    problem = AuthenticatedProblem(form, entry, keys, problem);
  } catch (...) {
    problem = kAuthenticationFails;
  }
  return "";
}

void BeginWalk(TMainForm& form) {
  form.AbortRequested = false;
  form.RunAfterPath.clear();
  form.MessageFilePath.clear();
  form.ExtractedFolder.clear();
  form.FailedEntries.clear();
}

void NoteEntryOutcome(TMainForm& form, const TEntryRecord& entry, const std::string& path, const std::string& problem) {
  if (path.empty()) {
    form.FailedEntries.push_back({entry.Name, problem});
    return;
  }
  if (platform::TextEqualIgnoreCase(FileNamePart(path), kMessageFileName)) form.MessageFilePath = path;
  if ((entry.Header.RunAfterFlag & 0xFF) != 0) form.RunAfterPath = path;
  if (form.Hooks.EntryWritten) form.Hooks.EntryWritten(path);
}

int OverallPercent(int64_t done, int32_t tableLength) { return Percent(done, 2 * int64_t{tableLength}); }

namespace {

// Files under the base folder, each folder checked and made once.
class TEntryFiles : public TEntryOutput {
 public:
  std::string Place(const std::string& base, const std::string& name, std::string& problem) override {
    return EntryTargetPath(base, name, &problem);
  }
  std::string Write(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                    const std::string& path) override {
    return WriteEntry(form, entry, keys, path, PartFilePath(path), [&] { MakeEntryFolders(path, folders_); });
  }

 private:
  TKnownFolders folders_;
};

}  // namespace

void ExtractEntries(TMainForm& form) {
  TEntryFiles files;
  ExtractEntries(form, files);
}

void ExtractEntries(TMainForm& form, TEntryOutput& output) {
  BeginWalk(form);
  const TEntryTablePlace table = FindEntryTable(form);
  const std::string base = EntriesBaseFolder(form);
  const TEntryKeys keys = EntryKeysOf(form);
  int64_t position = table.Start + kWordSize;
  int64_t done = 0;  // the overall progress count

  for (int32_t i = 0; i < table.EntryCount && !form.AbortRequested; ++i) {
    const TEntryRecord entry = ReadEntryRecord(form, table, position, i, keys);
    position = NextEntryOffset(table, entry);
    done += entry.Header.EncryptedSize;
    form.CurrentFileName = platform::ArchiveTextToUtf8(FileNamePart(entry.Name));

    std::string problem;
    const std::string path = ExtractEntry(form, entry, keys, base, output, problem);
    done += entry.Header.EncryptedSize;
    NoteEntryOutcome(form, entry, path, problem);
    SetBarPosition(form.ProgressBar, OverallPercent(done, table.Length));
  }
  form.ExtractedFolder = base;
}
