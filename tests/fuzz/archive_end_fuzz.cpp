// FindArchiveEnd on any file: where the archive ends in front of a signer's
// certificate table (archive/ArchiveEnd.h). Beside "no crash":
// - the stream is left where it stood;
// - a refused file has no archive (E = 0), and E lies inside the file;
// - an accepted end has an archive's magic just in front of it, and only
//   zero bytes behind it, fewer than 8, up to the table or the file's end;
// - an accepted table is aligned, at least one record long and ends the
//   file, and its records walk it exactly (walked here apart from the
//   reader);
// - the writer's own reading of the PE header (dad::InspectStub) finds the
//   same directory 4, takes every table the reader accepts, and refuses only
//   tables the reader refuses too.
#include <algorithm>

#include "archive/ArchiveEnd.h"
#include "archive/Format.h"
#include "dad/writer/WriterFiles.h"
#include "dad/writer/WriterPe.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ByteOrder.h"

namespace {

bool ZerosBetween(const uint8_t* data, int64_t from, int64_t to) {
  return std::all_of(data + from, data + to, [](uint8_t b) { return b == 0; });
}

void CheckEnd(const uint8_t* data, int64_t end, int64_t limit) {
  fuzz::Require(end >= kWordSize && end <= limit && limit - end < 8,
                "the archive ends at most 7 bytes before its limit");
  fuzz::Require(IsArchiveMagic(LoadLeInt32(data + end - kWordSize)), "a magic ends the archive");
  fuzz::Require(ZerosBetween(data, end, limit), "only zero bytes follow the archive");
}

// WIN_CERTIFICATE records from `at`, each 8-aligned, fill the table exactly.
bool RecordsFill(const uint8_t* data, int64_t at, int64_t end) {
  while (at < end) {
    if (end - at < 8) return false;
    const int64_t length = LoadLe32(data + at);
    const uint16_t revision = LoadLe16(data + at + 4), type = LoadLe16(data + at + 6);
    if (length < 8 || length > end - at || (revision != 0x0100 && revision != 0x0200) || type != 2) return false;
    at += (length + 7) / 8 * 8;
  }
  return at == end;
}

void CheckTable(const uint8_t* data, int64_t size, const TArchiveEnd& found) {
  const int64_t offset = found.CertificateTableOffset, tableSize = found.CertificateTableSize;
  fuzz::Require(offset % 8 == 0 && tableSize >= 8 && offset + tableSize == size,
                "an accepted table is aligned, holds a record and ends the file");
  fuzz::Require(RecordsFill(data, offset, size), "an accepted table's records walk it exactly");
  CheckEnd(data, found.End, offset);
}

// The reader's verdict beside the writer's reading of the same header.
void CompareWithWriter(const uint8_t* data, size_t size, const TArchiveEnd& found) {
  const dad::Bytes bytes(data, data + size);
  dad::SourceReader stub(bytes, "");
  const bool signedByReader = found.CertificateTableOffset != 0 || found.CertificateTableSize != 0;
  try {
    const dad::StubHeader header = dad::InspectStub(stub);
    int64_t offset = 0, tableSize = 0;
    if (header.securityEntryOffset >= 0) {
      offset = LoadLe32(data + header.securityEntryOffset);
      tableSize = LoadLe32(data + header.securityEntryOffset + 4);
    }
    fuzz::Require(offset == found.CertificateTableOffset && tableSize == found.CertificateTableSize,
                  "the reader and the writer find the same directory 4");
    if (signedByReader && found.Fault == TArchiveEndFault::None) {
      fuzz::Require(header.certificateTableOffset == offset, "the writer takes a table the reader accepts");
    }
  } catch (const dad::WriterError&) {
    fuzz::Require(signedByReader && found.Fault != TArchiveEndFault::None,
                  "a table the writer refuses is one the reader refuses");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<TStream> file = fuzz::MemoryFile(data, size);
  const int64_t position = static_cast<int64_t>(size / 2);
  file->SetPosition(position);
  const TArchiveEnd found = FindArchiveEnd(*file);
  fuzz::Require(file->Position() == position, "the stream is left where it stood");

  const int64_t fileSize = static_cast<int64_t>(size);
  fuzz::Require(found.End >= 0 && found.End <= fileSize, "the archive ends inside the file");
  const bool signedFile = found.CertificateTableOffset != 0 || found.CertificateTableSize != 0;
  if (found.Fault != TArchiveEndFault::None) {
    fuzz::Require(found.End == 0 && signedFile, "only a signed file is refused, and then it has no archive");
  } else if (signedFile) {
    CheckTable(data, fileSize, found);
  } else if (found.End != fileSize) {
    CheckEnd(data, found.End, fileSize);
  }
  CompareWithWriter(data, size, found);
  return 0;
}
