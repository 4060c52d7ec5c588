#include "archive/Entries.h"

#include "archive/EntryTable.h"
#include "archive/FormControls.h"
#include "archive/Paths.h"
#include "archive/StoredNames.h"
#include "base/Percent.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

const char kMessageFileName[] = "12MSGevt.txt";
// Written beside the target and moved over it once complete, so that a failed
// write leaves neither a truncated file nor a destroyed older one. The part
// file is named after the target, or short when that is shorter, so that a
// target whose name or path is near the limit still has room for it.
const char kPartSuffix[] = ".ombrix-part";
const char kShortPartName[] = "~.ombrix-part";

std::string BaseFolder(const TMainForm& form) {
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

// Streams the body into a file beside the target and moves it over the target
// once complete (see kPartSuffix). Returns why it was not written, or "".
std::string WriteEntryFile(TMainForm& form, const TEntryRecord& entry, const TKeyBlock& key,
                           const std::string& path) {
  const std::string part = PartFilePath(path);
  std::string problem;
  {
    TFileStream file(part, TFileStream::Mode::Create);
    if (!file.IsOpen()) {
      problem = "the file cannot be created";
    } else if (ReadEntryContent(form, entry, key, file, &problem) && !file.Close()) {
      problem = "the file cannot be written whole";
    }
  }
  if (problem.empty() && !platform::MoveFileReplacing(part, path)) problem = "the file cannot be put in place";
  if (!problem.empty()) platform::DeleteFile(part);
  return problem;
}

// Writes one entry. Returns the output path,
// or empty when the entry was not written, with the reason in `problem`.
// Whatever goes wrong here concerns this entry only.
std::string WriteEntry(TMainForm& form, const std::string& base, const TEntryRecord& entry, const TKeyBlock& key,
                       TKnownFolders& folders, std::string& problem) {
  try {
    const std::string path = EntryOutputPath(base, entry.Name, folders, &problem);
    if (!path.empty()) problem = WriteEntryFile(form, entry, key, path);
    if (problem.empty()) return path;
  } catch (const std::exception& error) {
    problem = error.what();
  } catch (...) {
    problem = "it cannot be written";
  }
  return "";
}

void NoteWrittenEntry(TMainForm& form, const TEntryHeader& header, const std::string& path) {
  if (platform::TextEqualIgnoreCase(FileNamePart(path), kMessageFileName)) form.MessageFilePath = path;
  if ((header.RunAfterFlag & 0xFF) != 0) form.RunAfterPath = path;
}

}  // namespace

int OverallPercent(int64_t done, int32_t tableLength) { return Percent(done, 2 * int64_t{tableLength}); }

void ExtractEntries(TMainForm& form) {
  form.AbortRequested = false;
  form.RunAfterPath.clear();
  form.MessageFilePath.clear();
  form.ExtractedFolder.clear();
  form.FailedEntries.clear();
  const TEntryTablePlace table = FindEntryTable(form);
  const std::string base = BaseFolder(form);
  const TKeyBlock key = MakeKeyBlock(form.Password);
  TKnownFolders folders;
  int64_t position = table.Start + kWordSize;
  int64_t done = 0;  // the overall progress count

  for (int32_t i = 0; i < table.EntryCount && !form.AbortRequested; ++i) {
    const TEntryRecord entry = ReadEntryRecord(form, table, position, key);
    position = entry.BodyOffset + entry.Header.EncryptedSize;
    done += entry.Header.EncryptedSize;
    form.CurrentFileName = FileNamePart(entry.Name);

    std::string problem;
    const std::string path = WriteEntry(form, base, entry, key, folders, problem);
    done += entry.Header.EncryptedSize;
    if (path.empty()) {
      form.FailedEntries.push_back({entry.Name, problem});
    } else {
      NoteWrittenEntry(form, entry.Header, path);
    }
    SetBarPosition(form.ProgressBar, OverallPercent(done, table.Length));
  }
  form.ExtractedFolder = base;
}
