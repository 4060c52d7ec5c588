// UTF-8 one character at a time, for the code page conversions.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A code point below U+10000, all any single-byte code page holds.
void AppendUtf8(uint32_t code_point, std::string& out);
// Decodes the sequence at `at` and moves past it. Refuses stray continuation
// bytes, cut-off sequences, overlong forms (a disguised "/" or "\\" must not
// slip into a path), surrogates and values beyond U+10FFFF.
bool NextCodePoint(const std::string& text, size_t& at, uint32_t& code_point);

}  // namespace platform
