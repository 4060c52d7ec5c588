/*
 * Keeps the chosen code page in file-level state and converts UTF-8 to and from it.
 * UseArchiveCodePage also hands the platform layer a pair of conversion functions, so that code
 * outside dad converts with the same page.
 */
#include "dad/cli/ArchiveCodePage.h"

#include "platform/CodePages.h"
#include "platform/Text.h"

namespace dad {

namespace {

int codePageInUse = kDefaultCodePage;

// Replaces characters the page lacks instead of failing, unlike ToArchiveText.
std::string TypedToArchive(const std::string& utf8) { return platform::Utf8ToCodePageReplacing(codePageInUse, utf8); }

}  // namespace

void UseArchiveCodePage(int codePage) {
  codePageInUse = codePage;
  platform::OverrideArchiveCodePage({&FromArchiveText, &TypedToArchive});
}

int ArchiveCodePage() { return codePageInUse; }

std::string CodePageName(int codePage) { return "CP" + std::to_string(codePage); }

std::string ArchiveCodePageName() { return CodePageName(codePageInUse); }

std::optional<std::string> ToArchiveText(const std::string& utf8) {
  return platform::Utf8ToCodePage(codePageInUse, utf8);
}

std::string FromArchiveText(const std::string& text) { return platform::CodePageToUtf8(codePageInUse, text); }

}  // namespace dad
