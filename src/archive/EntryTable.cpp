#include "archive/EntryTable.h"

#include <algorithm>
#include <vector>

#include "archive/EntryBody.h"
#include "base/Exception.h"
#include "crypto/DecryptStream.h"

namespace {

const TAesBlock kZeroIv{};

[[noreturn]] void DamagedTable() { throw Exception("Damaged entry table"); }

}  // namespace

void CheckEntryLengths(const TEntryTablePlace& table, int64_t position, int32_t nameLength, int32_t encryptedSize) {
  const int64_t left = table.End - position;
  if (nameLength <= 0 || nameLength % 16 != 0 || nameLength > left || nameLength > kMaxNameLength) DamagedTable();
  if (encryptedSize < 0 || encryptedSize > left - nameLength) DamagedTable();
}

TEntryTablePlace FindEntryTable(TMainForm& form) {
  if (!form.ArchiveStream) DamagedTable();
  TStream& archive = *form.ArchiveStream;
  const int64_t size = form.ArchiveEnd.End;
  TEntryTablePlace table;
  table.End = size - TableLengthTail(form.NoticeEnd);
  if (table.End < 0 || table.End + kWordSize > size) DamagedTable();
  archive.SetPosition(table.End);
  table.Length = ReadInt32(archive);
  table.Start = table.End - table.Length;
  if (table.Length < kWordSize || table.Start < 0) DamagedTable();
  archive.SetPosition(table.Start);
  table.EntryCount = ReadInt32(archive);
  if (table.EntryCount > (table.Length - kWordSize) / kMinEntrySize) DamagedTable();
  return table;
}

std::string DecryptName(TMainForm& form, TMemoryStream& source, const TKeyBlock& key) {
  source.SetPosition(0);
  TMemoryStream plain;
  form.ProgressTotal = static_cast<int32_t>(source.Size());
  DecryptStream(source, source.Size(), key, kZeroIv, plain, form.DecryptProgress);
  const std::vector<uint8_t>& bytes = plain.Bytes();
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

TEntryRecord ReadEntryRecord(TMainForm& form, const TEntryTablePlace& table, int64_t position, const TKeyBlock& key) {
  TStream& archive = *form.ArchiveStream;
  TEntryRecord record;
  archive.SetPosition(position);
  record.Header = ReadEntryHeader(archive);
  record.NameLength = ReadInt32(archive);
  const int64_t nameOffset = position + kEntryHeaderSize + kWordSize;
  CheckEntryLengths(table, nameOffset, record.NameLength, record.Header.EncryptedSize);
  TMemoryStream nameCipher;
  if (nameCipher.CopyFrom(archive, record.NameLength) != record.NameLength) DamagedTable();
  record.Name = DecryptName(form, nameCipher, key);
  record.BodyOffset = nameOffset + record.NameLength;
  return record;
}

std::vector<TEntryRecord> ReadEntryRecords(TMainForm& form, const TEntryTablePlace& table, const TKeyBlock& key) {
  std::vector<TEntryRecord> records;
  int64_t position = table.Start + kWordSize;
  for (int32_t i = 0; i < table.EntryCount; ++i) {
    records.push_back(ReadEntryRecord(form, table, position, key));
    position = records.back().BodyOffset + records.back().Header.EncryptedSize;
  }
  return records;
}

bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TKeyBlock& key, TStream& dest,
                      std::string* problem) {
  form.ArchiveStream->SetPosition(entry.BodyOffset);
  return CopyEntryBody(form, entry.Header, key, dest, problem);
}
