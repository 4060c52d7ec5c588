#include "archive/EntryTable.h"

#include <vector>

#include "archive/Trailer.h"
#include "base/Exception.h"

namespace {

// The smallest entry: its header, NameLength and one name block.
constexpr int64_t kMinEntrySize = 20 + 16;

[[noreturn]] void DamagedTable() { throw Exception("Damaged entry table"); }

}  // namespace

TEntryHeader ReadEntryHeader(TStream& archive) {
  TEntryHeader header;
  header.StoredSize = ReadInt32(archive);
  header.PlainSize = ReadInt32(archive);
  header.EncryptedSize = ReadInt32(archive);
  header.RunAfterFlag = ReadInt32(archive);
  return header;
}

void CheckEntryLengths(const TEntryTablePlace& table, int64_t position, int32_t nameLength, int32_t encryptedSize) {
  const int64_t left = table.End - position;
  if (nameLength <= 0 || nameLength % 16 != 0 || nameLength > left || nameLength > kMaxNameLength) DamagedTable();
  if (encryptedSize < 0 || encryptedSize > left - nameLength) DamagedTable();
}

TEntryTablePlace FindEntryTable(TMainForm& form) {
  if (!form.ArchiveStream) DamagedTable();
  TStream& archive = *form.ArchiveStream;
  const int64_t size = archive.Size();
  TEntryTablePlace table;
  table.End = size - (int64_t{form.NoticeEnd} + 24);
  if (table.End < 0 || table.End + 4 > size) DamagedTable();
  archive.SetPosition(table.End);
  table.Length = ReadInt32(archive);
  table.Start = table.End - table.Length;
  if (table.Length < 4 || table.Start < 0) DamagedTable();
  archive.SetPosition(table.Start);
  table.EntryCount = ReadInt32(archive);
  if (table.EntryCount > (table.Length - 4) / kMinEntrySize) DamagedTable();
  return table;
}

std::vector<TEntryRecord> ReadEntryRecords(TMainForm& form, const TEntryTablePlace& table, const TKeyBlock& key) {
  TStream& archive = *form.ArchiveStream;
  std::vector<TEntryRecord> records;
  int64_t position = table.Start + 4;
  for (int32_t i = 0; i < table.EntryCount; ++i) {
    TEntryRecord record;
    archive.SetPosition(position);
    record.Header = ReadEntryHeader(archive);
    record.NameLength = ReadInt32(archive);
    CheckEntryLengths(table, position + 20, record.NameLength, record.Header.EncryptedSize);
    TMemoryStream nameCipher;
    if (nameCipher.CopyFrom(archive, record.NameLength) != record.NameLength) DamagedTable();
    record.Name = DecryptName(form, nameCipher, key);
    record.BodyOffset = position + 20 + record.NameLength;
    position = record.BodyOffset + record.Header.EncryptedSize;
    records.push_back(std::move(record));
  }
  return records;
}

bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TKeyBlock& key, TStream& dest) {
  form.ArchiveStream->SetPosition(entry.BodyOffset);
  return CopyEntryBody(form, entry.Header, key, dest);
}
