// The trailer readers on any file: where the archive ends (a signer's
// certificate table walked and checked), the program's own readers in their fixed
// order (run on even without a magic, which the program would not do), the
// digest comparison and the search for the entry table, then dad's opening of
// the same file. Only Exception may leave FindEntryTable; nothing else raises.
#include <sstream>

#include "archive/PasswordCheck.h"
#include "archive/EntryTable.h"
#include "archive/Trailer.h"
#include "dad/ArchiveFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"

namespace {

void ReadLikeTheProgram(const std::string& hostPath, size_t size) {
  TMainForm form;
  platform::OverrideProgramFilePath(platform::headless::WindowsPath(hostPath));
  OpenArchive(form);
  const TArchiveEnd& end = form.ArchiveEnd;
  fuzz::Require(end.End >= 0 && end.End <= static_cast<int64_t>(size), "the archive ends inside the file");
  fuzz::Require(end.Fault == TArchiveEndFault::None || end.End == 0, "a refused file has no archive");
  CheckTrailerMagic(form);
  TAppearanceBytes record{};
  ReadAppearanceRecord(form, record);
  const TMemoryStream logo = ReadLogoBlock(form);
  const TMemoryStream info = ReadInfoBlock(form);
  ReadLinkUrl(form);
  ReadLinkCaption(form);
  ReadNotice(form);
  HashPassword(form, "geheim");
  CheckPasswordDigest(form);
  try {
    FindEntryTable(form);
  } catch (const Exception&) {
  }
}

void OpenLikeDad(const std::string& hostPath) {
  std::ostringstream err;
  dad::ArchiveFile archive;
  if (archive.Open(hostPath, err) == dad::kExitOk) archive.Unlock("geheim", err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::ScratchFolder() + "/archive.exe";
  fuzz::WriteHostFile(path, data, size);
  ReadLikeTheProgram(path, size);
  OpenLikeDad(path);
  return 0;
}
