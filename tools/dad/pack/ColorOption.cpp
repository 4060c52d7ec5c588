/*
 * Reads and writes the values of --color. A field name is looked up among the appearance record's
 * colour fields, and a value written as #RRGGBB or sys:N becomes the stored colour word and back.
 */
#include "dad/pack/ColorOption.h"

#include <cstdio>
#include <iterator>

#include "dad/pack/TextParsing.h"

namespace dad {

const std::vector<ColorField>& ColorFields() {
  // Copied from kAppearanceColors once, on the first call, and kept for the life of the program.
  static const std::vector<ColorField> fields(std::begin(kAppearanceColors), std::end(kAppearanceColors));
  return fields;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint32_t> ParseHexColor(const std::string& digits) {
  if (digits.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (char c : digits) {
    int value = HexValue(c);
    if (value < 0) return std::nullopt;
    // Each digit shifts in four bits, so #FF8000 reads as 0xFF8000. The bytes are then swapped so
    // that red sits low, giving 0x0080FF.
    rgb = rgb << 4 | static_cast<uint32_t>(value);
  }
  uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  return blue << 16 | green << 8 | red;
}

}  // namespace

std::optional<uint32_t> ParseColorValue(const std::string& text) {
  if (!text.empty() && text[0] == '#') return ParseHexColor(text.substr(1));
  if (text.compare(0, 4, "sys:") == 0) {
    std::optional<int> index = ParseDecimal(text.substr(4), 0, 255);
    // Bit 31 marks a system colour index, so "sys:15" gives 0x8000000F.
    if (index) return 0x80000000u | static_cast<uint32_t>(*index);
  }
  return std::nullopt;
}

std::string FormatColorValue(uint32_t word) {
  char text[16];
  if (word & 0x80000000u) {
    std::snprintf(text, sizeof text, "sys:%u", word & 0xFF);
  } else {
    // Writes the bytes red first, undoing the swap: 0x0080FF prints as #FF8000.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
  }
  return text;
}

std::optional<ColorSetting> ParseColorSetting(const std::string& text, std::string& error) {
  size_t equals = text.find('=');
  // Without '=', substr takes the whole text as the name, and the value is then missing.
  std::string name = text.substr(0, equals);
  const ColorField* field = nullptr;
  for (const ColorField& candidate : ColorFields()) {
    if (EqualIgnoringAsciiCase(name, candidate.name)) field = &candidate;
  }
  if (!field) {
    error = "unknown colour field '" + name + "' (see dad pack --help)";
    return std::nullopt;
  }
  // A missing '=' and an unreadable value both give the bad-colour error, which quotes the whole
  // argument.
  std::optional<uint32_t> value = equals == std::string::npos ? std::nullopt : ParseColorValue(text.substr(equals + 1));
  if (!value) {
    error = "bad colour '" + text + "': the value must be #RRGGBB or sys:N (N from 0 to 255)";
    return std::nullopt;
  }
  return ColorSetting{field->member, *value};
}

}  // namespace dad
