// Conversions between UTF-8 (the Linux tools' side) and Windows code page 1252
// (every text and path inside an archive).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Empty when the text is not valid UTF-8 or holds a character that CP1252
// cannot store (the five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// count as unassigned, so U+0081 and its kin are refused too).
std::optional<std::string> Utf8ToCp1252(const std::string& utf8);
// The same, but a character CP1252 cannot store becomes '?', and a byte that
// is not part of well-formed UTF-8 is kept as it is.
std::string Utf8ToCp1252Replacing(const std::string& utf8);
// Every byte converts; the unassigned bytes become U+0081, U+008D, U+008F,
// U+0090 and U+009D, as the Windows conversion makes them.
std::string Cp1252ToUtf8(const std::string& cp1252);
// True when the text is well-formed UTF-8 (the same rules as Utf8ToCp1252).
bool IsUtf8(const std::string& text);
// Upper case of a CP1252 byte: ASCII, the Latin-1 letters and the four pairs
// that CP1252 adds in 0x80..0x9F. Two texts that fold alike are one name to
// Windows.
uint8_t Cp1252Upper(uint8_t c);
std::string Cp1252Upper(const std::string& text);
