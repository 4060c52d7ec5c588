#include "archive/EntryTable.h"

#include <algorithm>
#include <vector>

#include "base/Exception.h"
#include "base/Stream.h"
#include "crypto/DecryptStream.h"

namespace {

[[noreturn]] void DamagedTable() { throw Exception("Damaged entry table"); }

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
  DecryptStream(source, source.Size(), key, iv, plain, form.Hooks.DecryptProgress);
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
