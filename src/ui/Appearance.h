// The appearance record: the archive's colours and language, 100 bytes in the
// trailer. Every bit pattern is accepted.
//
//   offset  field                    offset  field
//    0  LinkBackColor                52  ProgressColor
//    4  LinkShadowColor              56  BrowseBackColor
//    8  LinkTextColor                60  BrowseTextColor
//   12  PasswordLabelColor           64  MaskBackColor
//   16  PasswordBackColor            68  MaskTextColor
//   20  PasswordTextColor            72  two reserved words (not read)
//   24  DestinationLabelColor        80  OkBackColor
//   28  DestinationBackColor         84  OkTextColor
//   32  DestinationTextColor         88  CancelBackColor
//   36  StatusTextColor              92  CancelTextColor
//   40  GradientTopColor             96  LanguageCode (byte)
//   44  GradientBottomColor          97  three reserved bytes (not read)
//   48  InfoBackColor
//
// Colours are little-endian colour values (platform::ColorValue).
#pragma once

#include <array>
#include <cstdint>

#include "archive/MainForm.h"
#include "archive/Trailer.h"
#include "platform/Controls.h"

struct AppearanceRecord {
  using Color = platform::ColorValue;
  Color LinkBackColor = 0, LinkShadowColor = 0, LinkTextColor = 0;
  Color PasswordLabelColor = 0, PasswordBackColor = 0, PasswordTextColor = 0;
  Color DestinationLabelColor = 0, DestinationBackColor = 0, DestinationTextColor = 0;
  Color StatusTextColor = 0;
  Color GradientTopColor = 0, GradientBottomColor = 0;
  Color InfoBackColor = 0, ProgressColor = 0;
  Color BrowseBackColor = 0, BrowseTextColor = 0;
  Color MaskBackColor = 0, MaskTextColor = 0;
  std::array<uint32_t, 2> ReservedWords{};
  Color OkBackColor = 0, OkTextColor = 0;
  Color CancelBackColor = 0, CancelTextColor = 0;
  uint8_t LanguageCode = 0;  // 0 German, 1 English
  std::array<uint8_t, 3> ReservedBytes{};
};

AppearanceRecord ParseAppearance(const TAppearanceBytes& bytes);
TAppearanceBytes AppearanceBytes(const AppearanceRecord& record);

// What stands in the record before the archive's bytes are read over it.
TAppearanceBytes DefaultAppearanceBytes();

// Colours the controls, sets Language and gives the two labels and the OK and
// Cancel buttons their texts in that language.
void ApplyAppearance(TMainForm& form, const AppearanceRecord& record);
