/*
 * Decodes and encodes the fixed byte layouts of archive/Format.h: block headers, the KDF record,
 * entry headers and the 100-byte appearance record. The colour table drives both ParseAppearance
 * and AppearanceBytes through member pointers, so each colour's name, offset and default sit in
 * one row. The default bytes come from encoding a default record built from that table.
 */
#include "archive/Format.h"

#include <algorithm>

#include "platform/ByteOrder.h"

// The colour fields: name (as the record spells it, so that dad's --color and
// info agree with it), offset in the record, member and the default that stands
// before an archive's bytes are read over it.
#define COLOR(name, offset, defaultValue) \
  { #name, offset, &AppearanceRecord::name, defaultValue }
// The offsets run in steps of 4 from 0 to 68, then jump to 80: bytes 72 to 79 hold the two
// reserved words, which no row covers.
const TAppearanceColor kAppearanceColors[kAppearanceColorCount] = {
    COLOR(LinkBackColor, 0, 0x000000),
    COLOR(LinkShadowColor, 4, 0xFFFFFF),
    COLOR(LinkTextColor, 8, 0x0000FF),
    COLOR(PasswordLabelColor, 12, 0x0000FF),
    COLOR(PasswordBackColor, 16, 0x00FFFF),
    COLOR(PasswordTextColor, 20, 0x000000),
    COLOR(DestinationLabelColor, 24, 0x0000FF),
    COLOR(DestinationBackColor, 28, 0x008000),
    COLOR(DestinationTextColor, 32, 0xFFFFFF),
    COLOR(StatusTextColor, 36, 0x000000),  // no default of its own: black text
    COLOR(GradientTopColor, 40, 0xFFFFFF),
    COLOR(GradientBottomColor, 44, 0x000000),
    COLOR(InfoBackColor, 48, 0x808080),
    COLOR(ProgressColor, 52, 0xFF0000),
    COLOR(BrowseBackColor, 56, 0x800000),
    COLOR(BrowseTextColor, 60, 0xFFFFFF),
    COLOR(MaskBackColor, 64, 0x800000),  // no default of its own: dressed like its neighbour
    COLOR(MaskTextColor, 68, 0xFFFFFF),
    COLOR(OkBackColor, 80, 0xFF0000),
    COLOR(OkTextColor, 84, 0xFFFFFF),
    COLOR(CancelBackColor, 88, 0xFF0000),
    COLOR(CancelTextColor, 92, 0xFFFFFF),
};
#undef COLOR

namespace {

// Places in the record outside the colour rows; the three reserved bytes from 97 end the record at
// 100.
constexpr int kReservedWordsOffset = 72;
constexpr int kLanguageOffset = 96;
constexpr int kReservedBytesOffset = 97;

// Reserved words and bytes keep their zero initializers.
AppearanceRecord DefaultRecord() {
  AppearanceRecord r;
  for (const TAppearanceColor& color : kAppearanceColors) r.*color.member = color.defaultValue;
  r.LanguageCode = 0;
  return r;
}

}  // namespace

// Bytes 4 and 8 are the second and third words; the first and fourth words are skipped.
TBlockHeader DecodeBlockHeader(const std::array<uint8_t, kBlockHeaderSize>& bytes) {
  return {LoadLeInt32(&bytes[4]), LoadLeInt32(&bytes[8])};
}

// Field offsets: salt at 0, MemoryKiB at 16, Passes at 20, Lanes at 24, check value from 28 to 60;
// bytes must hold at least kKdfRecordSize bytes.
TKdfRecord DecodeKdfRecord(const uint8_t* bytes) {
  TKdfRecord record;
  std::copy(bytes, bytes + kSaltSize, record.Salt.begin());
  record.MemoryKiB = LoadLe32(bytes + kSaltSize);
  record.Passes = LoadLe32(bytes + kSaltSize + kWordSize);
  record.Lanes = LoadLe32(bytes + kSaltSize + 2 * kWordSize);
  std::copy(bytes + kSaltSize + 3 * kWordSize, bytes + kKdfRecordSize, record.CheckValue.begin());
  return record;
}

bool IsCompressed(const TEntryHeader& header) { return header.StoredSize != header.PlainSize; }

// The reads go in file order, each advancing the stream by one word.
TEntryHeader ReadEntryHeader(TStream& archive) {
  TEntryHeader header;
  header.StoredSize = ReadInt32(archive);
  header.PlainSize = ReadInt32(archive);
  header.EncryptedSize = ReadInt32(archive);
  header.RunAfterFlag = ReadInt32(archive);
  return header;
}

AppearanceRecord ParseAppearance(const TAppearanceBytes& bytes) {
  AppearanceRecord record;
  for (const TAppearanceColor& f : kAppearanceColors) record.*f.member = LoadLe32(&bytes[f.offset]);
  record.ReservedWords = {LoadLe32(&bytes[kReservedWordsOffset]), LoadLe32(&bytes[kReservedWordsOffset + 4])};
  record.LanguageCode = bytes[kLanguageOffset];
  for (int i = 0; i < 3; ++i) record.ReservedBytes[i] = bytes[kReservedBytesOffset + i];
  return record;
}

// Every one of the 100 bytes is written: 88 by the colour rows, 8 by the reserved words, then the
// language byte and the 3 reserved bytes.
TAppearanceBytes AppearanceBytes(const AppearanceRecord& record) {
  TAppearanceBytes bytes{};
  for (const TAppearanceColor& f : kAppearanceColors) StoreLe32(&bytes[f.offset], record.*f.member);
  StoreLe32(&bytes[kReservedWordsOffset], record.ReservedWords[0]);
  StoreLe32(&bytes[kReservedWordsOffset + 4], record.ReservedWords[1]);
  bytes[kLanguageOffset] = record.LanguageCode;
  for (int i = 0; i < 3; ++i) bytes[kReservedBytesOffset + i] = record.ReservedBytes[i];
  return bytes;
}

TAppearanceBytes DefaultAppearanceBytes() { return AppearanceBytes(DefaultRecord()); }
