// The entry walk's fuzz input and its seeds: everything in front of the
// password digest (stub, entry table, TableLength). The target puts a fixed
// trailer behind it whose digest is that of kWalkPassword, with no texts,
// blocks or appearance, and the plain magic, so that every input passes the
// password check and reaches the walk. The archive writer makes the same
// trailer for an archive with that password and nothing else.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

constexpr char kWalkPassword[] = "geheim";

// The bytes from the password digest to the end of the file.
std::vector<uint8_t> WalkTrailer();

}  // namespace fuzz
