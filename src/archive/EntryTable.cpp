#include "archive/EntryTable.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/EntryBody.h"
#include "base/Exception.h"
#include "crypto/DecryptStream.h"
#include "platform/ByteOrder.h"

namespace {

[[noreturn]] void DamagedTable() { throw Exception("Damaged entry table"); }

void AddWord(THmacSha256& tag, int32_t word) {
  uint8_t bytes[kWordSize];
  StoreLe32(bytes, static_cast<uint32_t>(word));
  tag.Update(bytes, sizeof bytes);
}

// The tag over what precedes the body: index, EntryCount, then the entry's
// bytes as stored from its first header word to the end of its name
// ciphertext, read again from the archive. Leaves the archive at the body;
// empty when those bytes cannot be read.
std::optional<THmacSha256> TagBeforeBody(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys) {
  std::optional<THmacSha256> tag(std::in_place, keys.Tag.data(), keys.Tag.size());
  AddWord(*tag, entry.Index);
  AddWord(*tag, keys.TaggedEntryCount);
  const int32_t stored = kEntryHeaderSize + kWordSize + entry.NameLength;
  std::vector<uint8_t> bytes(static_cast<size_t>(stored));
  TStream& archive = *form.ArchiveStream;
  if (archive.Seek(entry.BodyOffset - stored, SeekOrigin::Begin) != entry.BodyOffset - stored ||
      archive.ReadUpTo(bytes.data(), stored) != stored) {
    return std::nullopt;
  }
  tag->Update(bytes.data(), bytes.size());
  return tag;
}

// The stored tag of the entry equals `computed`.
bool StoredTagIs(TMainForm& form, const TEntryRecord& entry, const TSha256Digest& computed) {
  TStream& archive = *form.ArchiveStream;
  TSha256Digest stored{};
  return archive.Seek(entry.BodyOffset + entry.Header.EncryptedSize, SeekOrigin::Begin) ==
             entry.BodyOffset + entry.Header.EncryptedSize &&
         archive.ReadUpTo(stored.data(), kEntryTagSize) == kEntryTagSize &&
         TagsEqual(stored.data(), computed.data(), stored.size());
}

// The whole body read again through the tag, and compared.
bool EntryTagMatches(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys) {
  std::optional<THmacSha256> before = TagBeforeBody(form, entry, keys);
  if (!before) return false;
  THmacSha256& tag = *before;
  TStream& archive = *form.ArchiveStream;
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(entry.Header.EncryptedSize, kBodyPieceSize)));
  for (int32_t left = entry.Header.EncryptedSize; left > 0;) {
    const int32_t wanted = std::min(left, kBodyPieceSize);
    if (archive.ReadUpTo(piece.data(), wanted) != wanted) return false;
    tag.Update(piece.data(), static_cast<size_t>(wanted));
    left -= wanted;
  }
  return StoredTagIs(form, entry, tag.Finish());
}

// Checks an entry's name and body lengths (and tag) against what is left of
// the table from `position` (just after its NameLength word), before anything
// is read or allocated for them. Raises Exception "Damaged entry table".
void CheckEntryLengths(const TEntryTablePlace& table, int64_t position, int32_t nameLength, int32_t encryptedSize) {
  const int64_t left = table.End - position - (table.Hardened ? kEntryTagSize : 0);
  if (nameLength <= 0 || nameLength % 16 != 0 || nameLength > left || nameLength > kMaxNameLength) DamagedTable();
  if (encryptedSize < 0 || encryptedSize > left - nameLength) DamagedTable();
}

// Decrypts the whole source (ProgressTotal := its size); the name ends at its
// first zero byte. Decryption errors pass on.
std::string DecryptName(TMainForm& form, TMemoryStream& source, const TAesKey& key, const TAesBlock& iv) {
  source.SetPosition(0);
  TMemoryStream plain;
  form.ProgressTotal = static_cast<int32_t>(source.Size());
  DecryptStream(source, source.Size(), key, iv, plain, form.DecryptProgress);
  const std::vector<uint8_t>& bytes = plain.Bytes();
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

}  // namespace

TEntryTablePlace FindEntryTable(TMainForm& form) {
  if (!form.ArchiveStream) DamagedTable();
  TStream& archive = *form.ArchiveStream;
  const int64_t size = form.ArchiveEnd.End;
  TEntryTablePlace table;
  table.Hardened = form.Trailer.Hardened;
  table.End = size - TableLengthTail(form.Trailer.NoticeEnd, table.Hardened);
  if (table.End < 0 || table.End + kWordSize > size) DamagedTable();
  archive.SetPosition(table.End);
  table.Length = ReadInt32(archive);
  table.Start = table.End - table.Length;
  if (table.Length < kWordSize || table.Start < 0) DamagedTable();
  archive.SetPosition(table.Start);
  table.EntryCount = ReadInt32(archive);
  if (table.EntryCount > (table.Length - kWordSize) / MinEntrySize(table.Hardened)) DamagedTable();
  return table;
}

TEntryRecord ReadEntryRecord(TMainForm& form, const TEntryTablePlace& table, int64_t position, int32_t index,
                             const TEntryKeys& keys) {
  TStream& archive = *form.ArchiveStream;
  TEntryRecord record;
  record.Index = index;
  archive.SetPosition(position);
  record.Header = ReadEntryHeader(archive);
  record.NameLength = ReadInt32(archive);
  const int64_t nameOffset = position + kEntryHeaderSize + kWordSize;
  CheckEntryLengths(table, nameOffset, record.NameLength, record.Header.EncryptedSize);
  TMemoryStream nameCipher;
  if (nameCipher.CopyFrom(archive, record.NameLength) != record.NameLength) DamagedTable();
  record.Name = DecryptName(form, nameCipher, keys.Cipher, EntryIv(keys, TCipherText::Name, index));
  record.BodyOffset = nameOffset + record.NameLength;
  return record;
}

int64_t NextEntryOffset(const TEntryTablePlace& table, const TEntryRecord& entry) {
  return entry.BodyOffset + entry.Header.EncryptedSize + (table.Hardened ? kEntryTagSize : 0);
}

std::vector<TEntryRecord> ReadEntryRecords(TMainForm& form, const TEntryTablePlace& table, const TEntryKeys& keys) {
  std::vector<TEntryRecord> records;
  // FindEntryTable bounds EntryCount by the table's length: one allocation,
  // not a doubling that holds the old records beside the new.
  records.reserve(static_cast<size_t>(std::max(table.EntryCount, 0)));
  int64_t position = table.Start + kWordSize;
  for (int32_t i = 0; i < table.EntryCount; ++i) {
    records.push_back(ReadEntryRecord(form, table, position, i, keys));
    position = NextEntryOffset(table, records.back());
  }
  return records;
}

bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, TStream& dest,
                      std::string* problem) {
  if (!keys.Authenticated) {
    form.ArchiveStream->SetPosition(entry.BodyOffset);
    return CopyEntryBody(form, entry.Header, TBodyCipher{keys.Cipher, {}, nullptr}, dest, problem);
  }
  std::optional<THmacSha256> tag = TagBeforeBody(form, entry, keys);
  std::string why;
  if (!tag) {
    why = kAuthenticationFails;
  } else if (CopyEntryBody(form, entry.Header, {keys.Cipher, EntryIv(keys, TCipherText::Body, entry.Index), &*tag},
                           dest, &why)) {
    if (!StoredTagIs(form, entry, tag->Finish())) why = kAuthenticationFails;
  } else {
    why = AuthenticatedProblem(form, entry, keys, why);
  }
  if (problem != nullptr) *problem = why;
  return why.empty();
}

std::string AuthenticatedProblem(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                 const std::string& problem) {
  if (!keys.Authenticated || problem.empty() || problem == kAuthenticationFails || form.SessionEnding) {
    return problem;
  }
  return EntryTagMatches(form, entry, keys) ? problem : kAuthenticationFails;
}
