/*
 * Runs the program's entry extraction over an in-memory archive and holds it to two other readings
 * of the same table. Each entry's content goes into a TDigestSink rather than a file, so only its
 * CRC-32 and size are kept. TMemoryEntries records each written entry's index, path and digest.
 * WalkAndCheck walks the archive, then reads the table again with dad. It matches each record, in
 * table order, against either the next written entry or the next failure report, and checks that
 * against dad test's reading.
 */
#include "fuzz/WalkInMemory.h"

#include <zlib.h>

#include <algorithm>

#include "archive/EntryBody.h"
#include "archive/PasswordCheck.h"
#include "archive/StoredNames.h"
#include "base/Exception.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

// Passes the previous CRC into crc32, so several writes give the same digest as one write of all
// their bytes. A count of zero or less changes nothing and reports 0.
int32_t TDigestSink::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  digest_.Crc = static_cast<uint32_t>(crc32(digest_.Crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(count)));
  digest_.Size += count;
  return count;
}

// Answers only a position query, that is, offset 0 from the current position or the end, with the
// byte count so far. Any real seek returns -1.
int64_t TDigestSink::Seek(int64_t offset, SeekOrigin origin) {
  return offset == 0 && origin != SeekOrigin::Begin ? digest_.Size : -1;
}

TContentDigest DigestOf(const uint8_t* data, size_t size) {
  TDigestSink sink;
  sink.Write(data, static_cast<int32_t>(size));
  return sink.Digest();
}

std::string TMemoryEntries::Place(const std::string& base, const std::string& name, std::string& problem) {
  return EntryTargetPath(base, name, &problem);
}

// An empty return means the entry was written. Otherwise the reader's problem text is returned and
// nothing is recorded.
std::string TMemoryEntries::Write(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                  const std::string& path) {
  TDigestSink content;
  std::string problem;
  if (!ReadEntryContent(form, entry, keys, content, &problem)) return problem;
  written_.push_back({entry.Index, path, content.Digest()});
  return "";
}

namespace {

// An Exception means the walk refused the table as a whole.
bool Walk(TMainForm& form, TMemoryEntries& output) {
  try {
    ExtractEntries(form, output);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// dad's reading of the table; nothing when it refuses it.
std::optional<std::vector<TEntryRecord>> RecordsByDad(TMainForm& form) {
  try {
    return ReadEntryRecords(form, FindEntryTable(form), EntryKeysOf(form));
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// dad test's verdict on one entry: its content's digest, or nothing when the
// entry is bad.
std::optional<TContentDigest> ContentByTest(TMainForm& form, const TEntryRecord& entry) {
  TDigestSink content;
  // An entry is bad when the rest of its stored name is not a safe relative path, or when its
  // content cannot be read.
  if (!SafeRelativePath(StoredNameRemainder(entry.Name)) ||
      !ReadEntryContent(form, entry, EntryKeysOf(form), content)) {
    return std::nullopt;
  }
  return content.Digest();
}

void CheckPlace(const std::string& path, const std::string& base) {
  // The path must begin with base, and the part after base must raise no relative-path problem.
  Require(path.compare(0, base.size(), base) == 0 && RelativePathProblem(path.substr(base.size())).empty(),
          "a written entry lies under the destination");
}

}  // namespace

std::optional<std::vector<TEntryOutcome>> WalkAndCheck(TMainForm& form, const std::string& destination) {
  form.Destination = destination;
  form.DestinationExists = true;
  TMemoryEntries output;
  const bool walked = Walk(form, output);
  std::optional<std::vector<TEntryRecord>> records = RecordsByDad(form);
  // The walk and dad must either both accept the table or both refuse it.
  Require(walked == records.has_value(), "the walk and dad refuse the same tables");
  if (!walked) return std::nullopt;

  const std::string base = EntriesBaseFolder(form);
  std::vector<TEntryOutcome> outcomes;
  // Both lists are in table order, so each record can only match the head of one of these two
  // cursors.
  auto written = output.Entries().begin();
  auto failed = form.FailedEntries.begin();
  for (const TEntryRecord& record : *records) {
    TEntryOutcome outcome{record, std::nullopt, ""};
    if (written != output.Entries().end() && written->Index == record.Index) {
      CheckPlace(written->Path, base);
      outcome.Written = written++->Content;
    } else {
      Require(failed != form.FailedEntries.end() && failed->Name == record.Name,
              "an entry not written is reported, in table order");
      outcome.Reason = failed++->Reason;
    }
    const std::optional<TContentDigest> tested = ContentByTest(form, record);
    Require(tested || !outcome.Written, "an entry dad test finds bad is reported not written");
    Require(!outcome.Written || *outcome.Written == *tested, "a written entry holds what dad test takes");
    outcomes.push_back(std::move(outcome));
  }
  // A leftover on either cursor means an entry was written or reported more than once, or an
  // outcome matches no record.
  Require(written == output.Entries().end() && failed == form.FailedEntries.end(),
          "every entry is written or reported, once");
  return outcomes;
}

}  // namespace fuzz
