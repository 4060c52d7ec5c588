// The walk that writes the stored files of the entry table (archive/Format.h).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "archive/EntryBody.h"
#include "archive/EntryTable.h"
#include "archive/MainForm.h"

// Writes every entry under the base folder (Destination when DestinationExists,
// else ExeFolder) until the table ends or AbortRequested is seen before an
// entry. An entry that cannot be decrypted, inflated or written whole, or whose
// stored name is refused, is not written and is added to FailedEntries with the
// reason; the walk goes on. No partial file stays. In today's form the entry's
// folders are made before its body is read (and stay); a new file is written
// under its own name, marked to be deleted when closed until it is whole, and
// a file that replaces another is streamed to a part file beside it, marked
// the same way, and moved over it once complete. A hardened entry makes nothing of its own before its
// tag matches (ExtractCheckedEntryFile). Sets MessageFilePath
// and RunAfterPath from written entries only, and ExtractedFolder when the walk
// ends.
// Raises Exception for a damaged table (a length that does not fit inside it)
// and for a name that cannot be decrypted; ExtractedFolder then stays empty.
void ExtractEntries(TMainForm& form);

// Where a walk puts its entries: ExtractEntries writes files; a walk that
// must not touch the disk (the fuzz targets) keeps them in memory.
class TEntryOutput {
 public:
  virtual ~TEntryOutput() = default;
  // The path of the entry stored as `name` under `base`, nothing made yet;
  // "" with the reason in `problem` when the name is refused.
  virtual std::string Place(const std::string& base, const std::string& name, std::string& problem) = 0;
  // The entry's content put at `path`, its folders made as WriteEntry makes
  // them: why it was not, or "". May raise what WriteEntry raises.
  virtual std::string Write(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                            const std::string& path) = 0;
};
// ExtractEntries with every entry put into `output`.
void ExtractEntries(TMainForm& form, TEntryOutput& output);

// The bar's position after `done` bytes: each entry's EncryptedSize is counted
// once when read and once when written.
int OverallPercent(int64_t done, int32_t tableLength);

// The steps of ExtractEntries, for a walk that writes several entries at once
// (dad's workers), which must come to what ExtractEntries comes to.
// The folder the entries are written under.
std::string EntriesBaseFolder(const TMainForm& form);
// A file that replaces another is written beside it under this suffix and
// moved over it once complete, so that a failed write leaves neither a
// truncated file nor a destroyed older one; marked to be deleted when closed
// until then, so that a kill leaves no part file either where the system
// offers the mark.
constexpr char kPartSuffix[] = ".ombrix-part";
// The part file ExtractEntries writes `target` under.
std::string PartFilePath(const std::string& target);
// Two reasons ExtractEntryFile gives, the two that a file or folder in the
// entry's way gives: one where its folders or its part file are to be made,
// a folder where its file is to be put.
constexpr char kFileNotCreated[] = "the file cannot be created";
constexpr char kFileNotPutInPlace[] = "the file cannot be put in place";
// Closes and removes the file the walk is writing, if any (a new target, which
// its mark removes as it is closed, or a part file). Windows may
// end the process as soon as the end of the session has been answered, so
// the part file goes before the answer, not once the run has unwound; the
// walk then finds its file closed and gives the entry up.
void RemoveOpenPartFile(TMainForm& form);
// The body of an entry written to `path`: under its own name, marked to be
// deleted when closed until whole, where no file of that name exists (one path
// call); else streamed into the part file `part` beside it, marked the same
// way, and moved over it once whole. Why it was not written, or "".
std::string ExtractEntryFile(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                             const std::string& path, const std::string& part);
// A hardened entry written to `path`: its body goes through a part file named
// after its index (CheckedPartPath), and only once its tag matches are its
// folders made (`makeFolders`) and the part moved to `path`. So nothing that
// comes from an unchecked name or body is ever made under a name of the
// entry's own. Why it was not written, or "".
std::string ExtractCheckedEntryFile(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                    const std::string& path, const std::function<void()>& makeFolders);
// The part file of hardened entry `index` bound for `target`: in the nearest
// of its folders that exists.
std::string CheckedPartPath(const std::string& target, int32_t index);
// An entry's body written to `path` in its form: a hardened one through
// ExtractCheckedEntryFile, which makes its folders (`makeFolders`) only once
// its tag matches; one of today's form after its folders are made, through
// ExtractEntryFile with the part file `part`. Why it was not written, or "".
std::string WriteEntry(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, const std::string& path,
                       const std::string& part, const std::function<void()>& makeFolders);
// One entry written as ExtractEntries writes it: targetOf(problem) gives its
// path (EntryTargetPath: nothing is made yet) or "" with the reason, and
// writeTo(path) writes it there (WriteEntry), giving why it did not or "".
// Returns the path written, or "" with the reason in `problem`; whatever goes
// wrong concerns this entry only, and nothing raises. A hardened entry whose
// tag does not match fails for that reason, whatever else was wrong with it.
template <typename TargetOf, typename WriteTo>
std::string ExtractEntry(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, TargetOf&& targetOf,
                         WriteTo&& writeTo, std::string& problem) {
  try {
    const std::string path = targetOf(problem);
    if (!path.empty()) problem = writeTo(path);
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
// Clears what a walk reports (AbortRequested, the paths it sets, FailedEntries).
void BeginWalk(TMainForm& form);
// Records one entry's outcome, in table order: a failure with its reason
// (`path` empty), or what a written entry sets (MessageFilePath, RunAfterPath).
void NoteEntryOutcome(TMainForm& form, const TEntryRecord& entry, const std::string& path,
                      const std::string& problem);
