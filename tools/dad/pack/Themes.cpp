#include "dad/pack/Themes.h"

#include "dad/pack/ColorOption.h"
#include "dad/pack/TextParsing.h"

namespace dad {

namespace {

// Written as #RRGGBB reads; stored with red in the low byte.
constexpr uint32_t Hex(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16; }
constexpr uint32_t Sys(uint32_t index) { return 0x80000000u | index; }

// Windows' system colours by index (COLOR_*), as Windows 10 sets them out of
// the box; 0 for the indices it leaves unused.
// clang-format off
constexpr uint32_t kWindowsDefaults[31] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,  //  0..7
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,  //  8..15
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,  // 16..23
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,            // 24..30
};
// clang-format on

// Rows in the order of ColorFields():
//   link bar: back, shadow, text;  password: label, back, text;
//   destination: label, back, text;  status text;  gradient: top, bottom;
//   info back;  progress;  browse: back, text;  mask: back, text;
//   OK: back, text;  cancel: back, text.
// clang-format off
const std::vector<Theme> kThemes = {
    {"ombrix", "deep blue, white labels, a green OK",
     {Hex(0x1D3B6E), Hex(0x0B1730), Hex(0xFFFFFF),
      Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0x000000),
      Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0x000000),
      Hex(0xFFFFFF),
      Hex(0x2F6DB5), Hex(0x1D3B6E),
      Hex(0xF4F7FB),
      Hex(0x1E7B45),
      Hex(0xE8EEF6), Hex(0x1D3B6E), Hex(0xE8EEF6), Hex(0x1D3B6E),
      Hex(0x1E7B45), Hex(0xFFFFFF), Hex(0x5A6B82), Hex(0xFFFFFF)}},
    {"light", "pale blue-grey, white fields, dark text",
     {Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0x1D3B6E),
      Hex(0x1F2933), Hex(0xFFFFFF), Hex(0x000000),
      Hex(0x1F2933), Hex(0xFFFFFF), Hex(0x000000),
      Hex(0x1F2933),
      Hex(0xE9EEF5), Hex(0xCFD9E6),
      Hex(0xFFFFFF),
      Hex(0x2F6DB5),
      Hex(0xFFFFFF), Hex(0x1D3B6E), Hex(0xFFFFFF), Hex(0x1D3B6E),
      Hex(0x2F6DB5), Hex(0xFFFFFF), Hex(0x5A6B82), Hex(0xFFFFFF)}},
    {"dark", "slate, light text, a light info area",
     {Hex(0x111827), Hex(0x000000), Hex(0xE5E7EB),
      Hex(0xF3F4F6), Hex(0x1F2937), Hex(0xF9FAFB),
      Hex(0xF3F4F6), Hex(0x1F2937), Hex(0xF9FAFB),
      Hex(0xD1D5DB),
      Hex(0x2B3544), Hex(0x111827),
      Hex(0xF3F4F6),
      Hex(0x3B82F6),
      Hex(0x374151), Hex(0xF9FAFB), Hex(0x374151), Hex(0xF9FAFB),
      Hex(0x2563EB), Hex(0xFFFFFF), Hex(0x4B5563), Hex(0xF9FAFB)}},
    // The link bar as the active caption (COLOR_ACTIVECAPTION 2, its text 9,
    // COLOR_GRADIENTACTIVECAPTION 27), the panel as a dialog (COLOR_BTNFACE
    // 15, COLOR_BTNTEXT 18), the fields as windows (COLOR_WINDOW 5,
    // COLOR_WINDOWTEXT 8), OK in the window's colours reversed, the bar
    // COLOR_HIGHLIGHT 13, Cancel COLOR_BTNSHADOW 16: pairs that every colour
    // scheme of Windows keeps readable, so the window follows the user's.
    {"system", "the user's Windows colours (sys:N)",
     {Sys(2), Sys(27), Sys(9),
      Sys(18), Sys(5), Sys(8),
      Sys(18), Sys(5), Sys(8),
      Sys(18),
      Sys(15), Sys(15),
      Sys(5),
      Sys(13),
      Sys(5), Sys(8), Sys(5), Sys(8),
      Sys(8), Sys(5), Sys(16), Sys(18)}},
    {"classic", "the historic record: red on black",
     {Hex(0x000000), Hex(0xFFFFFF), Hex(0xFF0000),
      Hex(0xFF0000), Hex(0xFFFF00), Hex(0x000000),
      Hex(0xFF0000), Hex(0x008000), Hex(0xFFFFFF),
      Hex(0x000000),
      Hex(0xFFFFFF), Hex(0x000000),
      Hex(0x808080),
      Hex(0x0000FF),
      Hex(0x000080), Hex(0xFFFFFF), Hex(0x000080), Hex(0xFFFFFF),
      Hex(0x0000FF), Hex(0xFFFFFF), Hex(0x0000FF), Hex(0xFFFFFF)}},
};
// clang-format on

}  // namespace

const std::vector<Theme>& Themes() { return kThemes; }

const Theme& DefaultTheme() { return kThemes.front(); }

const Theme* FindTheme(const std::string& name) {
  for (const Theme& theme : kThemes) {
    if (EqualIgnoringAsciiCase(name, theme.name)) return &theme;
  }
  return nullptr;
}

AppearanceRecord ThemeRecord(const Theme& theme) {
  AppearanceRecord record = ParseAppearance(DefaultAppearanceBytes());
  const std::vector<ColorField>& fields = ColorFields();
  for (size_t i = 0; i < fields.size(); ++i) record.*fields[i].member = theme.colors[i];
  return record;
}

Rgb ShownColor(uint32_t word) {
  if (word & 0x80000000u) {
    const uint32_t index = word & 0xFF;
    const uint32_t rgb = index < sizeof kWindowsDefaults / sizeof *kWindowsDefaults ? kWindowsDefaults[index] : 0;
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
  }
  return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16)};
}

}  // namespace dad
