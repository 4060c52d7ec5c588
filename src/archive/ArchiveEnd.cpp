#include "archive/ArchiveEnd.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/Format.h"
#include "platform/ByteOrder.h"

namespace {

// The parts of a PE file read here (all little-endian):
//
//   0x00  "MZ"
//   0x3C  e_lfanew: offset of the PE signature
//   e_lfanew       "PE\0\0"
//   e_lfanew + 4   COFF header (20): NumberOfSections at +2, SizeOfOptionalHeader at +16
//   e_lfanew + 24  optional header: Magic 0x10B (PE32) or 0x20B (PE32+),
//                  NumberOfRvaAndSizes at 92 / 108, data directories at 96 / 112
//                  (8 bytes each: offset, size); directory 4 holds a file offset
//   then           the section table, 40 bytes a section:
//                  SizeOfRawData at +16, PointerToRawData at +20
//
// A WIN_CERTIFICATE record: dwLength (4, the header included), wRevision (2),
// wCertificateType (2), then the certificate; the next record begins at the
// 8-aligned end of this one.
constexpr int64_t kDosHeaderSize = 64;
constexpr int64_t kNewHeaderOffsetAt = 0x3C;
constexpr int64_t kPeHeadersSize = 24;  // signature and COFF header
constexpr int64_t kSectionHeaderSize = 40;
constexpr int64_t kDirectorySize = 8;
constexpr uint32_t kSecurityDirectory = 4;
constexpr uint16_t kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;
constexpr int64_t kRecordHeaderSize = 8;
constexpr uint16_t kRevision1 = 0x0100, kRevision2 = 0x0200;
constexpr uint16_t kTypePkcsSignedData = 2;
// A signer pads the file to a multiple of this before the table.
constexpr int64_t kTableAlignment = 8;

// `count` bytes at `offset`, when they lie inside the file and arrive whole.
std::optional<std::vector<uint8_t>> ReadAt(TStream& file, int64_t size, int64_t offset, int64_t count) {
  if (offset < 0 || count < 0 || offset > size || count > size - offset) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  if (file.Seek(offset, SeekOrigin::Begin) != offset ||
      file.ReadUpTo(bytes.data(), static_cast<int32_t>(count)) != count) {
    return std::nullopt;
  }
  return bytes;
}

// The end of the archive at or before `limit`: `limit` less the fewest zero
// bytes (at most 7) that leave an archive's magic just in front.
std::optional<int64_t> EndAfterMagic(TStream& file, int64_t limit) {
  const int64_t first = std::max<int64_t>(limit - (kTableAlignment - 1) - kWordSize, 0);
  std::optional<std::vector<uint8_t>> bytes = ReadAt(file, limit, first, limit - first);
  if (!bytes) return std::nullopt;
  for (int64_t zeros = 0; zeros < kTableAlignment; ++zeros) {
    const int64_t end = limit - zeros;
    if (end - kWordSize < first) break;
    if (zeros > 0 && (*bytes)[static_cast<size_t>(end - first)] != 0) break;
    const int32_t magic = LoadLeInt32(&(*bytes)[static_cast<size_t>(end - kWordSize - first)]);
    if (IsArchiveMagic(magic)) return end;
  }
  return std::nullopt;
}

struct TSecurityDirectory {
  uint32_t Offset = 0, Size = 0;
  int64_t SectionTableOffset = 0;
  uint16_t SectionCount = 0;
};

// Directory 4 of a PE file; nothing when the file is no PE or has no such
// directory.
std::optional<TSecurityDirectory> SecurityDirectory(TStream& file, int64_t size) {
  std::optional<std::vector<uint8_t>> dos = ReadAt(file, size, 0, kDosHeaderSize);
  if (!dos || (*dos)[0] != 'M' || (*dos)[1] != 'Z') return std::nullopt;
  const int64_t peOffset = LoadLe32(&(*dos)[kNewHeaderOffsetAt]);
  std::optional<std::vector<uint8_t>> pe = ReadAt(file, size, peOffset, kPeHeadersSize + 2);
  if (!pe || LoadLe32(pe->data()) != 0x00004550) return std::nullopt;  // "PE\0\0"
  TSecurityDirectory directory;
  directory.SectionCount = LoadLe16(&(*pe)[6]);
  const uint16_t optionalSize = LoadLe16(&(*pe)[20]);
  const uint16_t magic = LoadLe16(&(*pe)[24]);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return std::nullopt;
  const int64_t countAt = magic == kPe32Magic ? 92 : 108;
  const int64_t entryAt = countAt + 4 + kSecurityDirectory * kDirectorySize;
  if (optionalSize < entryAt + kDirectorySize) return std::nullopt;
  std::optional<std::vector<uint8_t>> optional = ReadAt(file, size, peOffset + kPeHeadersSize, optionalSize);
  if (!optional || LoadLe32(&(*optional)[countAt]) <= kSecurityDirectory) return std::nullopt;
  directory.Offset = LoadLe32(&(*optional)[entryAt]);
  directory.Size = LoadLe32(&(*optional)[entryAt + 4]);
  directory.SectionTableOffset = peOffset + kPeHeadersSize + optionalSize;
  return directory;
}

// Where the headers and the sections' raw data end; nothing when the section
// table does not lie inside the file.
std::optional<int64_t> ImageEnd(TStream& file, int64_t size, const TSecurityDirectory& directory) {
  const int64_t tableSize = directory.SectionCount * kSectionHeaderSize;
  std::optional<std::vector<uint8_t>> sections = ReadAt(file, size, directory.SectionTableOffset, tableSize);
  if (!sections) return std::nullopt;
  int64_t end = directory.SectionTableOffset + tableSize;
  for (int64_t at = 0; at < tableSize; at += kSectionHeaderSize) {
    const int64_t rawSize = LoadLe32(&(*sections)[static_cast<size_t>(at + 16)]);
    const int64_t rawOffset = LoadLe32(&(*sections)[static_cast<size_t>(at + 20)]);
    if (rawSize > 0) end = std::max(end, rawOffset + rawSize);
  }
  return end;
}

// The records fill [offset, end) exactly, each one well formed.
bool RecordsWalkTable(TStream& file, int64_t offset, int64_t end) {
  for (int64_t at = offset; at != end;) {
    std::optional<std::vector<uint8_t>> header = ReadAt(file, end, at, kRecordHeaderSize);
    if (!header) return false;
    const int64_t length = LoadLe32(header->data());
    const uint16_t revision = LoadLe16(&(*header)[4]), type = LoadLe16(&(*header)[6]);
    if (length < kRecordHeaderSize || length > end - at) return false;
    if ((revision != kRevision1 && revision != kRevision2) || type != kTypePkcsSignedData) return false;
    at += (length + kTableAlignment - 1) / kTableAlignment * kTableAlignment;
    if (at > end) return false;
  }
  return true;
}

TArchiveEnd Refused(TArchiveEndFault fault, const TSecurityDirectory& directory) {
  TArchiveEnd end;
  end.Fault = fault;
  end.CertificateTableOffset = directory.Offset;
  end.CertificateTableSize = directory.Size;
  return end;
}

TArchiveEnd SignedEnd(TStream& file, int64_t size, const TSecurityDirectory& directory) {
  const int64_t offset = directory.Offset, tableSize = directory.Size;
  if (tableSize < kRecordHeaderSize) return Refused(TArchiveEndFault::TableTooSmall, directory);
  if (offset % kTableAlignment != 0) return Refused(TArchiveEndFault::TableUnaligned, directory);
  if (offset + tableSize != size) return Refused(TArchiveEndFault::TableNotAtEnd, directory);
  std::optional<int64_t> imageEnd = ImageEnd(file, size, directory);
  if (!imageEnd) return Refused(TArchiveEndFault::SectionsOutsideFile, directory);
  if (offset < *imageEnd) return Refused(TArchiveEndFault::TableInsideImage, directory);
  if (!RecordsWalkTable(file, offset, size)) return Refused(TArchiveEndFault::RecordDamaged, directory);
  std::optional<int64_t> end = EndAfterMagic(file, offset);
  if (!end) return Refused(TArchiveEndFault::NoArchiveBeforeTable, directory);
  TArchiveEnd found = Refused(TArchiveEndFault::None, directory);
  found.End = *end;
  return found;
}

}  // namespace

namespace {

TArchiveEnd FindEnd(TStream& file) {
  const int64_t size = std::max<int64_t>(file.Size(), 0);
  std::optional<TSecurityDirectory> directory = SecurityDirectory(file, size);
  if (directory && (directory->Offset != 0 || directory->Size != 0)) return SignedEnd(file, size, *directory);
  TArchiveEnd plain;
  plain.End = EndAfterMagic(file, size).value_or(size);
  return plain;
}

}  // namespace

TArchiveEnd FindArchiveEnd(TStream& file) {
  // The stream stays where it was, as if nothing had been read.
  const int64_t position = file.Position();
  const TArchiveEnd end = FindEnd(file);
  file.SetPosition(position);
  return end;
}
