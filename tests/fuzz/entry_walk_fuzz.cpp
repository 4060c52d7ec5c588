// The entry walk on any table behind a trailer that passes the password check
// (EntryWalkInput.h), its entries kept in memory; the promises it checks are
// WalkAndCheck's (WalkInMemory.h).
#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "fuzz/EntryWalkInput.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/WalkInMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> trailer = fuzz::WalkTrailer(false);
  std::vector<uint8_t> file(data, data + size);
  file.insert(file.end(), trailer.begin(), trailer.end());

  TMainForm form;
  fuzz::OpenInMemory(form, file);
  fuzz::Require(ReadTrailer(form) == TTrailerFault::None && !form.Trailer.Hardened,
                "the fixed trailer has the plain magic");
  form.Password = fuzz::kWalkPassword;
  fuzz::Require(UnlockArchive(form) == TKeyVerdict::Match, "the fixed trailer holds the password's digest");
  fuzz::WalkAndCheck(form, "C:\\Ziel");
  return 0;
}
