// The seam between the extractor's walk and a program that walks the entry
// table its own way (dad's workers, several entries at once): the steps of
// ExtractEntries (archive/Entries.h) and the body engine such a program may
// set (TRunHooks::BodyEngine). A walk made of these steps, in this order,
// comes to what ExtractEntries comes to:
//
//   BeginWalk(form);  base = EntriesBaseFolder(form);
//   for each entry (archive/EntryTable.h), in table order where the paths
//   of two entries meet:
//     path = ExtractEntry(form, entry, keys, base, output, problem);
//       (output.Write calls WriteEntry: the part file, the folders, the body)
//   for each entry, in table order:
//     NoteEntryOutcome(form, entry, path, problem);
//   form.ExtractedFolder = base;
//
// The steps are Entries.cpp's; the engine is called by the body copy
// (EntryBody.cpp) and never calls it in return.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/EntryKeys.h"
#include "archive/EntryTable.h"
#include "archive/Format.h"
#include "archive/MainForm.h"
#include "base/Stream.h"
#include "crypto/PasswordPreparation.h"

// --- The steps of the walk ---------------------------------------------------

// Clears what a walk reports (AbortRequested, the paths it sets, FailedEntries).
void BeginWalk(TMainForm& form);

// The folder the entries are written under.
std::string EntriesBaseFolder(const TMainForm& form);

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

// One entry written as ExtractEntries writes it: output.Place gives its path
// under `base`, and output.Write writes it there. Returns the path written, or
// "" with the reason in `problem`; whatever goes wrong concerns this entry
// only, and nothing raises. A hardened entry whose tag does not match fails
// for that reason, whatever else was wrong with it.
std::string ExtractEntry(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, const std::string& base,
                         TEntryOutput& output, std::string& problem);

// An entry's body written to `path` in its form. One of today's form after
// its folders are made (`makeFolders`): under its own name, marked to be
// deleted when closed until whole, where no file of that name exists (one path
// call); else streamed into the part file `part` beside it, marked the same
// way, and moved over it once whole. A hardened one through a part file named
// after its index, in the nearest of its folders that exists; only once its
// tag matches are its folders made and the part moved to `path`, so nothing
// that comes from an unchecked name or body is ever made under a name of the
// entry's own. Why it was not written, or "".
std::string WriteEntry(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, const std::string& path,
                       const std::string& part, const std::function<void()>& makeFolders);

// A file that replaces another is written beside it under this suffix and
// moved over it once complete, so that a failed write leaves neither a
// truncated file nor a destroyed older one; marked to be deleted when closed
// until then, so that a kill leaves no part file either where the system
// offers the mark.
constexpr char kPartSuffix[] = ".ombrix-part";
// The part file ExtractEntries writes `target` under.
std::string PartFilePath(const std::string& target);
// Two reasons WriteEntry gives, the two that a file or folder in the entry's
// way gives: one where its folders or its part file are to be made, a folder
// where its file is to be put.
constexpr char kFileNotCreated[] = "the file cannot be created";
constexpr char kFileNotPutInPlace[] = "the file cannot be put in place";

// Records one entry's outcome, in table order: a failure with its reason
// (`path` empty), or what a written entry sets (MessageFilePath, RunAfterPath).
void NoteEntryOutcome(TMainForm& form, const TEntryRecord& entry, const std::string& path, const std::string& problem);

// --- The body engine ---------------------------------------------------------

// The ciphertext a body copy reads and decrypts at a time, and the most it
// inflates and writes at a time: the steps in which it can stop short.
constexpr int32_t kBodyPieceSize = 65536;

// What a body engine made of a body. Not taken: the plaintext bytes handed to
// dest already, which the body copy counts as written without writing them
// again, and where dest first took no more of them (-1: it took them all);
// 0 and -1 when the engine read nothing.
struct TBodyAttempt {
  bool Taken = false;  // the whole body went to dest
  int64_t Handed = 0;
  int64_t FaultAt = -1;
};

// Another way to move a body, which must give what the body copy gives on its
// own: the same bytes to dest in the same order. dad's workers have one; the
// stub has none. CopyEntryBody (archive/EntryBody.h) hands it every body of
// today's form (zero IV, no tag) that the header checks let through; where the
// engine does not take a body whole, it hands the body back and the body copy
// takes it from its start, so that a failure and its words are the body
// copy's own.
class TBodyEngine {
 public:
  virtual ~TBodyEngine() = default;
  // A body of the entry, ArchiveStream at its start, into dest. Where it is
  // not taken whole, ArchiveStream is back at its start. May raise a
  // std::exception: CopyEntryBody words it.
  virtual TBodyAttempt MoveBody(TMainForm& form, const TEntryHeader& header, const TKeyBlock& key, TStream& dest) = 0;
};
