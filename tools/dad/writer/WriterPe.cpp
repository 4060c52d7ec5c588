/*
 * Reads a stub's PE headers from its first 64 KiB to find three things: where the CheckSum field
 * lies, where data directory 4 (the security entry) lies, and where an attached certificate table
 * begins. A stub that is not a well-formed PE keeps the defaults. PeCheckSum streams a whole file
 * in 1 MiB pieces. It sums 16-bit little-endian words with the CheckSum field's four bytes read as
 * zero, then adds the file length.
 */
#include "dad/writer/WriterPe.h"

#include <algorithm>
#include <vector>

namespace dad {

namespace {

// Headers of a PE file: e_lfanew at 0x3C; "PE\0\0", the 20-byte COFF header,
// then the optional header: CheckSum at 64, NumberOfRvaAndSizes at 92 (PE32)
// or 108 (PE32+), each data directory 8 bytes after it.
constexpr size_t kHeadRead = 64 * 1024;
constexpr size_t kNewHeaderAt = 0x3C;
// 4 bytes of "PE\0\0" plus the 20-byte COFF header.
constexpr size_t kOptionalHeaderAt = 24;
constexpr size_t kCheckSumAt = 64;
constexpr uint32_t kDirectory = 4;

uint32_t Le32(const Bytes& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

uint16_t Le16(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }

}  // namespace

StubHeader InspectStub(SourceReader& stub) {
  // Reads at most 64 KiB and shrinks the buffer to what was read; the rewind lets the caller copy
  // the stub from its start.
  Bytes head(kHeadRead);
  head.resize(stub.Read(head.data(), head.size()));
  stub.Rewind();
  StubHeader header;
  if (head.size() < 64 || head[0] != 'M' || head[1] != 'Z') return header;
  const size_t pe = Le32(head, kNewHeaderAt);
  const size_t optional = pe + kOptionalHeaderAt;
  // Checking optional + 2 against the size also covers the 4-byte signature at pe and the 16-bit
  // SizeOfOptionalHeader at pe + 20.
  if (pe > head.size() || optional + 2 > head.size() || Le32(head, pe) != 0x00004550) return header;
  const uint16_t optionalSize = Le16(head, pe + 20);
  const uint16_t magic = Le16(head, optional);
  // 0x20B takes the PE32+ offset 108; 0x10B keeps 92.
  const size_t countAt = magic == 0x20B ? 108 : 92;
  // The whole optional header must lie within the bytes read and must reach past the
  // NumberOfRvaAndSizes word.
  if ((magic != 0x10B && magic != 0x20B) || optional + optionalSize > head.size() || optionalSize < countAt + 4) {
    return header;
  }
  // Set as soon as the optional header is known, even when no security entry follows.
  header.checkSumOffset = static_cast<int64_t>(optional + kCheckSumAt);
  // PE32: 92 + 4 + 4 * 8 = 128; PE32+: 108 + 4 + 32 = 144.
  const size_t entryAt = countAt + 4 + kDirectory * 8;
  // At least five directories are needed for entry 4 to exist, and that entry must lie inside the
  // optional header.
  if (Le32(head, optional + countAt) <= kDirectory || optionalSize < entryAt + 8) return header;
  header.securityEntryOffset = static_cast<int64_t>(optional + entryAt);
  const int64_t offset = Le32(head, optional + entryAt), size = Le32(head, optional + entryAt + 4);
  if (offset == 0 && size == 0) return header;
  // The table must end exactly at end of file: offset 0x9000 with size 0x1200 needs a file of
  // 0xA200 bytes.
  if (offset == 0 || offset + size != stub.Size()) {
    throw WriterError("the stub's certificate table does not end the file");
  }
  header.certificateTableOffset = offset;
  return header;
}

uint32_t PeCheckSum(const std::string& path, int64_t checkSumOffset) {
  std::FILE* file = OpenHostFile(path, "rb");
  if (!file) throw WriterError("cannot read " + path);
  // 1 MiB, an even size.
  std::vector<uint8_t> piece(1 << 20);
  uint64_t sum = 0;
  int64_t length = 0;
  while (size_t n = std::fread(piece.data(), 1, piece.size(), file)) {
    // Pieces are even-sized, so words never straddle two of them; the field
    // itself counts as zero.
    for (int64_t at = std::max<int64_t>(checkSumOffset - length, 0);
         at < checkSumOffset + 4 - length && at < static_cast<int64_t>(n); ++at) {
      piece[static_cast<size_t>(at)] = 0;
    }
    // An odd n only happens for the last, short piece, so piece[n] is within the buffer and pads
    // its final word with a zero high byte.
    if (n % 2 != 0) piece[n] = 0;
    for (size_t at = 0; at < n; at += 2) {
      sum += uint32_t{piece[at]} | uint32_t{piece[at + 1]} << 8;
      // Folding the carry back after each word keeps the sum within 17 bits.
      sum = (sum & 0xFFFF) + (sum >> 16);
    }
    length += static_cast<int64_t>(n);
  }
  // fread returns 0 on both end of file and error; ferror tells them apart.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw WriterError("cannot read " + path);
  // A last fold brings the sum into 16 bits before the 32-bit length sum is added.
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + static_cast<uint64_t>(length));
}

}  // namespace dad
