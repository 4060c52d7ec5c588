#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "crypto/Argon2id.h"
#include "platform/ByteOrder.h"

namespace fuzz {

void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

std::unique_ptr<TStream> MemoryFile(const uint8_t* data, size_t size) {
  auto file = std::make_unique<TMemoryStream>();
  file->Write(data, static_cast<int32_t>(size));
  file->SetPosition(0);
  return file;
}

void OpenInMemory(TMainForm& form, const uint8_t* data, size_t size) {
  OpenArchiveStream(form, MemoryFile(data, size));
}

namespace {

constexpr size_t kParametersAt = kSaltSize;  // m, t, p inside the record

// Where the readers find the KDF record of a hardened archive; nothing for
// another file or a record that does not lie inside it.
std::optional<size_t> KdfRecordOffset(const std::vector<uint8_t>& file) {
  TMainForm form;
  OpenInMemory(form, file);
  if (ReadTrailer(form) != TTrailerFault::None || !form.Trailer.Hardened) return std::nullopt;
  const int64_t at = form.ArchiveEnd.End - KdfRecordTail(form.Trailer.NoticeEnd);
  if (at < 0 || at + kKdfRecordSize > form.ArchiveEnd.End) return std::nullopt;
  return static_cast<size_t>(at);
}

TArgon2Parameters ParametersAt(const std::vector<uint8_t>& file, size_t at) {
  const uint8_t* words = &file[at + kParametersAt];
  return {LoadLe32(words), LoadLe32(words + 4), LoadLe32(words + 8)};
}

bool Affordable(const TArgon2Parameters& p) {
  return p.Lanes <= kFuzzMaxLanes && p.Passes <= kFuzzMaxPasses && p.MemoryKiB < 8 * p.Lanes + kFuzzExtraMemoryKiB;
}

}  // namespace

bool CapKdfCost(std::vector<uint8_t>& file) {
  // A rewrite inside the program's headers may move the archive's end, and
  // with it the record: a few rounds settle it, or the input is skipped.
  for (int round = 0; round < 3; ++round) {
    const std::optional<size_t> at = KdfRecordOffset(file);
    if (!at) return true;
    const TArgon2Parameters p = ParametersAt(file, *at);
    if (Argon2ParameterProblem(p) || Affordable(p)) return true;
    const uint32_t lanes = 1 + (p.Lanes - 1) % kFuzzMaxLanes;
    uint8_t* words = &file[*at + kParametersAt];
    StoreLe32(words, 8 * lanes + p.MemoryKiB % kFuzzExtraMemoryKiB);
    StoreLe32(words + 4, 1 + (p.Passes - 1) % kFuzzMaxPasses);
    StoreLe32(words + 8, lanes);
  }
  return false;
}

}  // namespace fuzz
