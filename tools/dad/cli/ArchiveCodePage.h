// The Windows code page of an archive's names and texts (--code-page), 1252
// unless chosen: what the recipients' Windows reads them in. dad keeps host
// paths and its own output in UTF-8; only what goes into an archive or comes
// out of one passes through this code page.
#pragma once

#include <optional>
#include <string>

namespace dad {

constexpr int kDefaultCodePage = 1252;

// Makes `codePage` (one of platform/CodePages.h) the code page of every later
// conversion, the extractor's code included (platform/Text.h).
void UseArchiveCodePage(int codePage);
int ArchiveCodePage();
// "CP1252", for messages: of `codePage`, of the one in use.
std::string CodePageName(int codePage);
std::string ArchiveCodePageName();
// Nothing when the code page cannot hold a character of the text.
std::optional<std::string> ToArchiveText(const std::string& utf8);
std::string FromArchiveText(const std::string& text);

}  // namespace dad
