// --color FIELD=VALUE: the colour fields of the appearance record by name, and
// colour values as people write them ("#RRGGBB", "sys:N").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/Format.h"

namespace dad {

using ColorField = TAppearanceColor;

// Every colour field, in record order (kAppearanceColors).
const std::vector<ColorField>& ColorFields();

struct ColorSetting {
  AppearanceRecord::Color AppearanceRecord::*member;
  AppearanceRecord::Color value;  // the stored colour word
};

// "FIELD=VALUE"; the field name is matched without regard to case. Nothing,
// with `error` set, for an unknown field or a bad value.
std::optional<ColorSetting> ParseColorSetting(const std::string& text, std::string& error);

// "#RRGGBB" gives 0x00BBGGRR (red in the low byte, as stored); "sys:N" with
// N from 0 to 255 gives the system colour word 0x80000000 | N.
std::optional<uint32_t> ParseColorValue(const std::string& text);
// The inverse: "#RRGGBB", or "sys:N" for a word with bit 31 set (only its low
// byte counts there).
std::string FormatColorValue(uint32_t word);

}  // namespace dad
