#include "fuzz/EntryWalkInput.h"

#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"

namespace fuzz {

namespace {

void PutWord(std::vector<uint8_t>& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> WalkTrailer() {
  TMainForm form;
  HashPassword(form, kWalkPassword);
  std::vector<uint8_t> trailer(form.PasswordDigest.begin(), form.PasswordDigest.end());
  for (int i = 0; i < 3; ++i) PutWord(trailer, 0);   // notice, caption, URL: absent
  trailer.resize(trailer.size() + 2 * 16 + 100, 0);  // info and logo headers, appearance
  PutWord(trailer, DAD_MAGIC_PLAIN);
  return trailer;
}

}  // namespace fuzz
