#include "dad/pack/PlainInfoText.h"

#include <cstdio>

#include "dad/pack/TextParsing.h"
#include "platform/Cp1252.h"

namespace dad {

namespace {

const char kRtfStart[] = "{\\rtf";
// As the info texts of the examples begin: the archive's code page, Arial, 10 points.
const char kRtfHeader[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n\\f0\\fs20 ";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && EqualIgnoringAsciiCase(text.substr(text.size() - end.size()), end);
}

// The length of the UTF-8 sequence that `lead` begins (1 for a stray byte,
// which the conversion then refuses).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

uint32_t CodePoint(const std::string& character) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(character[i])); };
  switch (character.size()) {
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    default: return byte(0);
  }
}

std::string Refusal(const std::string& character, size_t line) {
  const std::string where = "line " + std::to_string(line) + ": ";
  if (!IsUtf8(character)) return where + "not UTF-8 text";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", CodePoint(character));
  const bool control = CodePoint(character) < 0x20;
  return where + "the character " + (control ? std::string() : "'" + character + "' ") + code +
         (control ? " is a control character, which the info text cannot show"
                  : " is not in the archive's code page (CP1252)");
}

// One CP1252 byte in RTF: the reserved three escaped, tabs as tabs, the
// upper half as hex escapes so that the text is 7-bit as RTF wants it.
void AppendEscaped(std::string& rtf, unsigned char byte) {
  if (byte == '\\' || byte == '{' || byte == '}') {
    rtf += '\\';
    rtf += static_cast<char>(byte);
  } else if (byte == '\t') {
    rtf += "\\tab ";
  } else if (byte >= 0x80) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\'%02x", byte);
    rtf += hex;
  } else {
    rtf += static_cast<char>(byte);
  }
}

// One line's characters through the archive's code page; false with `error`.
bool AppendLine(std::string& rtf, const std::string& line, size_t number, std::string& error) {
  for (size_t at = 0; at < line.size();) {
    const size_t length = std::min(SequenceLength(static_cast<unsigned char>(line[at])), line.size() - at);
    const std::string character = line.substr(at, length);
    const std::optional<std::string> stored = Utf8ToCp1252(character);
    if (!stored || (static_cast<unsigned char>((*stored)[0]) < 0x20 && (*stored)[0] != '\t')) {
      error = Refusal(character, number);
      return false;
    }
    for (char byte : *stored) AppendEscaped(rtf, static_cast<unsigned char>(byte));
    at += length;
  }
  return true;
}

}  // namespace

bool IsPlainInfoText(const std::string& path, const Bytes& content) {
  if (EndsWith(path, ".txt") || EndsWith(path, ".text")) return true;
  const std::string start(kRtfStart);
  return content.size() < start.size() || !std::equal(start.begin(), start.end(), content.begin());
}

std::optional<std::string> PlainTextToRtf(const std::string& text, std::string& error) {
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::string rtf = kRtfHeader;
  size_t number = 1;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    if (!AppendLine(rtf, text.substr(at, end - at), number, error)) return std::nullopt;
    rtf += "\\par\r\n";
    at = end;
    if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    ++number;
  }
  return rtf + "}";
}

}  // namespace dad
