#include "archive/EntryTable.h"

#include <algorithm>
#include <vector>

#include "archive/Trailer.h"
#include "base/DecompressionStream.h"
#include "base/Exception.h"

namespace {

// The smallest entry: its header, NameLength and one name block.
constexpr int64_t kMinEntrySize = 20 + 16;

[[noreturn]] void DamagedTable() { throw Exception("Damaged entry table"); }

// Copies exactly `count` bytes; false when the source delivers fewer.
bool CopyExactly(TStream& source, TStream& dest, int64_t count) {
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<int64_t>(count, TStream::kCopyPieceSize)));
  while (count > 0) {
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, TStream::kCopyPieceSize));
    const int32_t got = source.Read(piece.data(), wanted);
    if (got <= 0 || dest.Write(piece.data(), got) != got) return false;
    count -= got;
  }
  return true;
}

TEntryHeader ReadEntryHeader(TStream& archive) {
  TEntryHeader header;
  header.StoredSize = ReadInt32(archive);
  header.PlainSize = ReadInt32(archive);
  header.EncryptedSize = ReadInt32(archive);
  header.RunAfterFlag = ReadInt32(archive);
  return header;
}

bool PlainContent(TMainForm& form, const TEntryHeader& header, TMemoryStream& plain, TMemoryStream& content) {
  if (header.PlainSize < 0) return false;
  if (!IsCompressed(header)) {
    if (header.PlainSize == 0) return content.CopyFrom(plain, 0) == plain.Size();
    return CopyExactly(plain, content, header.PlainSize);
  }
  // An inflating stream cannot tell its size, so a size of 0 cannot be taken.
  if (header.PlainSize == 0) return false;
  form.ProgressTotal = static_cast<int32_t>(plain.Size());
  form.EntryPlainSize = header.PlainSize;
  TDecompressionStream inflater(plain);
  inflater.OnProgress = form.DecompressProgress;
  inflater.SetPosition(0);
  return CopyExactly(inflater, content, header.PlainSize);
}

}  // namespace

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
    const int64_t left = table.End - (position + 20);
    if (record.NameLength <= 0 || record.NameLength % 16 != 0 || record.NameLength > left) DamagedTable();
    if (record.Header.EncryptedSize < 0 || record.Header.EncryptedSize > left - record.NameLength) DamagedTable();
    TMemoryStream nameCipher;
    if (!CopyExactly(archive, nameCipher, record.NameLength)) DamagedTable();
    record.Name = DecryptName(form, nameCipher, key);
    record.BodyOffset = position + 20 + record.NameLength;
    position = record.BodyOffset + record.Header.EncryptedSize;
    records.push_back(std::move(record));
  }
  return records;
}

bool ReadEntryContent(TMainForm& form, const TEntryRecord& entry, const TKeyBlock& key, TMemoryStream& content) {
  content.Clear();
  if (entry.Header.EncryptedSize == 0) return true;
  try {
    TMemoryStream cipher, plain;
    form.ArchiveStream->SetPosition(entry.BodyOffset);
    if (!CopyExactly(*form.ArchiveStream, cipher, entry.Header.EncryptedSize)) return false;
    if (!DecryptBody(form, cipher, plain, key)) return false;
    return PlainContent(form, entry.Header, plain, content);
  } catch (...) {
    return false;
  }
}
