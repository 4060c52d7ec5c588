#include "archive/Format.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace {

// Field offsets within the appearance record; the rest of the table is in the header.
using Field = AppearanceRecord::Color AppearanceRecord::*;
struct ColorField {
  int offset;
  Field field;
};
const ColorField kColorFields[] = {
    {0, &AppearanceRecord::LinkBackColor},         {4, &AppearanceRecord::LinkShadowColor},
    {8, &AppearanceRecord::LinkTextColor},         {12, &AppearanceRecord::PasswordLabelColor},
    {16, &AppearanceRecord::PasswordBackColor},    {20, &AppearanceRecord::PasswordTextColor},
    {24, &AppearanceRecord::DestinationLabelColor}, {28, &AppearanceRecord::DestinationBackColor},
    {32, &AppearanceRecord::DestinationTextColor}, {36, &AppearanceRecord::StatusTextColor},
    {40, &AppearanceRecord::GradientTopColor},     {44, &AppearanceRecord::GradientBottomColor},
    {48, &AppearanceRecord::InfoBackColor},        {52, &AppearanceRecord::ProgressColor},
    {56, &AppearanceRecord::BrowseBackColor},      {60, &AppearanceRecord::BrowseTextColor},
    {64, &AppearanceRecord::MaskBackColor},        {68, &AppearanceRecord::MaskTextColor},
    {80, &AppearanceRecord::OkBackColor},          {84, &AppearanceRecord::OkTextColor},
    {88, &AppearanceRecord::CancelBackColor},      {92, &AppearanceRecord::CancelTextColor},
};
constexpr int kReservedWordsOffset = 72;
constexpr int kLanguageOffset = 96;
constexpr int kReservedBytesOffset = 97;

AppearanceRecord DefaultRecord() {
  AppearanceRecord r;
  r.LinkBackColor = 0x000000;
  r.LinkShadowColor = 0xFFFFFF;
  r.LinkTextColor = 0x0000FF;
  r.PasswordLabelColor = 0x0000FF;
  r.PasswordBackColor = 0x00FFFF;
  r.PasswordTextColor = 0x000000;
  r.DestinationLabelColor = 0x0000FF;
  r.DestinationBackColor = 0x008000;
  r.DestinationTextColor = 0xFFFFFF;
  r.StatusTextColor = 0x000000;  // no default of its own: black text
  r.GradientTopColor = 0xFFFFFF;
  r.GradientBottomColor = 0x000000;
  r.InfoBackColor = 0x808080;
  r.ProgressColor = 0xFF0000;
  r.BrowseBackColor = 0x800000;
  r.BrowseTextColor = 0xFFFFFF;
  r.MaskBackColor = 0x800000;  // no default of its own: dressed like its neighbour
  r.MaskTextColor = 0xFFFFFF;
  r.OkBackColor = 0xFF0000;
  r.OkTextColor = 0xFFFFFF;
  r.CancelBackColor = 0xFF0000;
  r.CancelTextColor = 0xFFFFFF;
  r.LanguageCode = 0;
  return r;
}

}  // namespace

TBlockHeader DecodeBlockHeader(const std::array<uint8_t, kBlockHeaderSize>& bytes) {
  return {LoadLeInt32(&bytes[4]), LoadLeInt32(&bytes[8])};
}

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
  for (const ColorField& f : kColorFields) record.*f.field = LoadLe32(&bytes[f.offset]);
  record.ReservedWords = {LoadLe32(&bytes[kReservedWordsOffset]), LoadLe32(&bytes[kReservedWordsOffset + 4])};
  record.LanguageCode = bytes[kLanguageOffset];
  for (int i = 0; i < 3; ++i) record.ReservedBytes[i] = bytes[kReservedBytesOffset + i];
  return record;
}

TAppearanceBytes AppearanceBytes(const AppearanceRecord& record) {
  TAppearanceBytes bytes{};
  for (const ColorField& f : kColorFields) StoreLe32(&bytes[f.offset], record.*f.field);
  StoreLe32(&bytes[kReservedWordsOffset], record.ReservedWords[0]);
  StoreLe32(&bytes[kReservedWordsOffset + 4], record.ReservedWords[1]);
  bytes[kLanguageOffset] = record.LanguageCode;
  for (int i = 0; i < 3; ++i) bytes[kReservedBytesOffset + i] = record.ReservedBytes[i];
  return bytes;
}

TAppearanceBytes DefaultAppearanceBytes() { return AppearanceBytes(DefaultRecord()); }
