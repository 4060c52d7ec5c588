// --info FILE in plain UTF-8 text: turned into the rich text the window
// shows. Lines become paragraphs (an empty line an empty paragraph), the
// characters RTF reserves are escaped, and everything else stays as written,
// addresses included, so that the window's link detection finds them.
#pragma once

#include <optional>
#include <string>

#include "dad/writer/ArchiveWriter.h"

namespace dad {

// Plain text: a name ending in .txt or .text, or content that does not begin
// with "{\rtf".
bool IsPlainInfoText(const std::string& path, const Bytes& content);

// The RTF for UTF-8 `text` (a leading byte-order mark is skipped). Nothing,
// with `error` set, when a line is not UTF-8 or holds a character that the
// archive's code page cannot store: the error names the character and its line.
std::optional<std::string> PlainTextToRtf(const std::string& text, std::string& error);

}  // namespace dad
