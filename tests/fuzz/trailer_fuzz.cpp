// The trailer readers on any file: where the archive ends (a signer's
// certificate table walked and checked), the program's own trailer read
// (ReadTrailer: every reader, even without a magic), the digest comparison
// and the search for the entry table, then dad's opening of the same file and
// its password check (a hardened record's cost cut first: CapKdfCost). Only
// Exception may leave FindEntryTable; nothing else raises.
#include <sstream>

#include "archive/EntryTable.h"
#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "dad/cli/ArchiveFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

void ReadLikeTheProgram(const std::vector<uint8_t>& file) {
  TMainForm form;
  fuzz::OpenInMemory(form, file);
  const TArchiveEnd& end = form.ArchiveEnd;
  fuzz::Require(end.End >= 0 && end.End <= static_cast<int64_t>(file.size()), "the archive ends inside the file");
  fuzz::Require(end.Fault == TArchiveEndFault::None || end.End == 0, "a refused file has no archive");
  ReadTrailer(form);
  HashPassword(form, "geheim");
  CheckPasswordDigest(form);
  try {
    FindEntryTable(form);
  } catch (const Exception&) {
  }
}

void OpenLikeDad(const std::vector<uint8_t>& file) {
  std::ostringstream err;
  dad::ArchiveFile archive;
  if (archive.OpenStream("archive.exe", fuzz::MemoryFile(file.data(), file.size()), err) == dad::kExitOk) {
    archive.Unlock("geheim", err);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  ReadLikeTheProgram(file);
  if (fuzz::CapKdfCost(file)) OpenLikeDad(file);
  return 0;
}
