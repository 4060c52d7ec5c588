// What the fuzz targets share. Every target runs in memory: an archive is
// read from the input's bytes through the program's own readers, never from
// a file. A broken promise of the system ends the run (Require), so that the
// fuzzer reports the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/MainForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Prints the broken promise and aborts.
void Require(bool holds, const char* promise);

// The bytes as a file of their own, in memory, read from its start.
std::unique_ptr<TStream> MemoryFile(const uint8_t* data, size_t size);
// Opens the archive held in the bytes, as OpenArchive opens the program file.
void OpenInMemory(TMainForm& form, const uint8_t* data, size_t size);
inline void OpenInMemory(TMainForm& form, const std::vector<uint8_t>& file) {
  OpenInMemory(form, file.data(), file.size());
}
// The Argon2id cost a target lets a KDF record ask for: a derivation takes
// well under a millisecond. Lanes 1 to 4 still cross lanes as larger ones do.
constexpr uint32_t kFuzzMaxLanes = 4, kFuzzMaxPasses = 2, kFuzzExtraMemoryKiB = 8;
// Rewrites the m, t and p of a hardened archive's KDF record that lie within
// the readers' bounds (crypto/Argon2id.h) to a cost the fuzzer can afford:
// p' = 1 + (p - 1) % 4, m' = 8p' + m % 8, t' = 1 + (t - 1) % 2. Parameters
// beyond the bounds stay as they are, to be refused. False when the record
// the readers then find still asks for more (the rewrite moved the trailer):
// the input is to be skipped.
bool CapKdfCost(std::vector<uint8_t>& file);

}  // namespace fuzz
