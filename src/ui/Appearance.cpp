#include "ui/Appearance.h"

#include "base/LocalizedText.h"

namespace {

// Field offsets within the record; the rest of the table is in the header.
using Field = platform::ColorValue AppearanceRecord::*;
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

uint32_t LoadWord(const TAppearanceBytes& bytes, int offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void StoreWord(TAppearanceBytes& bytes, int offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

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

void SetColors(platform::Control& control, platform::ColorValue back, platform::ColorValue text) {
  control.SetColor(back);
  control.SetFontColor(text);
}

}  // namespace

AppearanceRecord ParseAppearance(const TAppearanceBytes& bytes) {
  AppearanceRecord record;
  for (const ColorField& f : kColorFields) record.*f.field = LoadWord(bytes, f.offset);
  record.ReservedWords = {LoadWord(bytes, kReservedWordsOffset), LoadWord(bytes, kReservedWordsOffset + 4)};
  record.LanguageCode = bytes[kLanguageOffset];
  for (int i = 0; i < 3; ++i) record.ReservedBytes[i] = bytes[kReservedBytesOffset + i];
  return record;
}

TAppearanceBytes AppearanceBytes(const AppearanceRecord& record) {
  TAppearanceBytes bytes{};
  for (const ColorField& f : kColorFields) StoreWord(bytes, f.offset, record.*f.field);
  StoreWord(bytes, kReservedWordsOffset, record.ReservedWords[0]);
  StoreWord(bytes, kReservedWordsOffset + 4, record.ReservedWords[1]);
  bytes[kLanguageOffset] = record.LanguageCode;
  for (int i = 0; i < 3; ++i) bytes[kReservedBytesOffset + i] = record.ReservedBytes[i];
  return bytes;
}

TAppearanceBytes DefaultAppearanceBytes() { return AppearanceBytes(DefaultRecord()); }

void ApplyAppearance(TMainForm& form, const AppearanceRecord& record) {
  form.MainForm->SetColor(record.GradientTopColor);
  form.LinkLabel->SetColor(record.LinkBackColor);
  form.LinkLabel->SetShadow(form.LinkLabel->ShadowDepth(), record.LinkShadowColor);
  form.LinkLabel->SetFontColor(record.LinkTextColor);
  form.PasswordLabel->SetFontColor(record.PasswordLabelColor);
  SetColors(*form.PasswordEdit, record.PasswordBackColor, record.PasswordTextColor);
  form.DestinationLabel->SetFontColor(record.DestinationLabelColor);
  SetColors(*form.DestinationEdit, record.DestinationBackColor, record.DestinationTextColor);
  form.StatusLabel->SetFontColor(record.StatusTextColor);
  form.MainPanel->SetGradient(record.GradientTopColor, record.GradientBottomColor);
  form.InfoView->SetColor(record.InfoBackColor);
  form.ProgressBar->SetBarColor(record.ProgressColor);
  form.ProgressBar->SetPosition(0);
  SetColors(*form.BrowseButton, record.BrowseBackColor, record.BrowseTextColor);
  SetColors(*form.MaskButton, record.MaskBackColor, record.MaskTextColor);
  SetColors(*form.OkButton, record.OkBackColor, record.OkTextColor);
  SetColors(*form.CancelButton, record.CancelBackColor, record.CancelTextColor);

  form.Language = record.LanguageCode;
  form.PasswordLabel->SetText(LocalizedText(form.Language, "Passwort:"));
  form.DestinationLabel->SetText(LocalizedText(form.Language, "Zielverzeichnis"));
  form.OkButton->SetText(LocalizedText(form.Language, "OK"));
  form.CancelButton->SetText(LocalizedText(form.Language, "Beenden"));
}
