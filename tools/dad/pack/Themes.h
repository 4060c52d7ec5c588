// The built-in looks of the window: every colour of the appearance record by
// theme name, for dad pack --theme. `classic` is the record the extractor
// falls back on, kept byte for byte; the others are this tool's own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/Format.h"

namespace dad {

constexpr int kThemeColorCount = 22;

struct Theme {
  const char* name;
  const char* description;  // one line, for --help
  // Colour words in the order of ColorFields() ("#RRGGBB" or "sys:N" as
  // stored: 0x00BBGGRR, or 0x80000000 | N).
  std::array<uint32_t, kThemeColorCount> colors;
};

// Every theme; the first is the default.
const std::vector<Theme>& Themes();
const Theme& DefaultTheme();
// Nothing when no theme has that name (case is ignored).
const Theme* FindTheme(const std::string& name);

// A record with the theme's colours and the language 0 (German).
AppearanceRecord ThemeRecord(const Theme& theme);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};
// A stored colour word as shown: system colours ("sys:N") as a fresh Windows 10
// shows them, since the packer cannot know the user's.
Rgb ShownColor(uint32_t word);

}  // namespace dad
