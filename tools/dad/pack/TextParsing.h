// Small helpers for reading command-line values.
#pragma once

#include <optional>
#include <string>

namespace dad {

// A whole decimal number from `low` to `high`; nothing for anything else
// (signs, blanks, trailing characters, out of range).
std::optional<int> ParseDecimal(const std::string& text, int low, int high);

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b);

}  // namespace dad
