#include "archive/EntryTable.h"

#include <algorithm>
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

// The tag over what precedes the body: index, EntryCount, the header words,
// NameLength, the name ciphertext.
THmacSha256 TagBeforeBody(const TEntryKeys& keys, const TEntryTablePlace& table, const TEntryRecord& record,
                          const TMemoryStream& nameCipher) {
  THmacSha256 tag(keys.Tag.data(), keys.Tag.size());
  for (int32_t word : {record.Index, table.EntryCount, record.Header.StoredSize, record.Header.PlainSize,
                       record.Header.EncryptedSize, record.Header.RunAfterFlag, record.NameLength}) {
    AddWord(tag, word);
  }
  tag.Update(nameCipher.Bytes().data(), nameCipher.Bytes().size());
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
bool EntryTagMatches(TMainForm& form, const TEntryRecord& entry) {
  THmacSha256 tag = *entry.Tag;
  TStream& archive = *form.ArchiveStream;
  archive.SetPosition(entry.BodyOffset);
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
  table.Hardened = form.Hardened;
  table.End = size - TableLengthTail(form.NoticeEnd, table.Hardened);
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
  if (keys.Authenticated) record.Tag = TagBeforeBody(keys, table, record, nameCipher);
  record.Name = DecryptName(form, nameCipher, keys.Cipher, EntryIv(keys, TCipherText::Name, index));
  record.BodyOffset = nameOffset + record.NameLength;
  return record;
}

int64_t NextEntryOffset(const TEntryTablePlace& table, const TEntryRecord& entry) {
  return entry.BodyOffset + entry.Header.EncryptedSize + (table.Hardened ? kEntryTagSize : 0);
}

std::vector<TEntryRecord> ReadEntryRecords(TMainForm& form, const TEntryTablePlace& table, const TEntryKeys& keys) {
  std::vector<TEntryRecord> records;
  int64_t position = table.Start + kWordSize;
  for (int32_t i = 0; i < table.EntryCount; ++i) {
    records.push_back(ReadEntryRecord(form, table, position, i, keys));
    position = NextEntryOffset(table, records.back());
  }
  return records;
}

bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys, TStream& dest,
                      std::string* problem) {
  form.ArchiveStream->SetPosition(entry.BodyOffset);
  if (!entry.Tag) return CopyEntryBody(form, entry.Header, TBodyCipher{keys.Cipher, {}, nullptr}, dest, problem);

  THmacSha256 tag = *entry.Tag;
  std::string why;
  if (CopyEntryBody(form, entry.Header, {keys.Cipher, EntryIv(keys, TCipherText::Body, entry.Index), &tag}, dest,
                    &why)) {
    if (!StoredTagIs(form, entry, tag.Finish())) why = kAuthenticationFails;
  } else {
    why = AuthenticatedProblem(form, entry, keys, why);
  }
  if (problem != nullptr) *problem = why;
  return why.empty();
}

std::string AuthenticatedProblem(TMainForm& form, const TEntryRecord& entry, const TEntryKeys& keys,
                                 const std::string& problem) {
  if (!keys.Authenticated || !entry.Tag || problem.empty() || problem == kAuthenticationFails || form.SessionEnding) {
    return problem;
  }
  return EntryTagMatches(form, entry) ? problem : kAuthenticationFails;
}
