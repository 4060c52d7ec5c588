// The input of the entry walk targets and their seeds: everything in front of
// the password record (stub, entry table, TableLength). A target puts a fixed
// trailer behind it: the password record, no texts, blocks or appearance, and
// the magic. The archive writer makes the same trailer for an archive with
// kWalkPassword and nothing else (for the hardened form, with the walk's salt
// and cost), apart from the hardened check value, which binds the EntryCount.
//
// The plain walk's record is the digest of kWalkPassword, so every input
// passes the password check. The hardened walk does not check the password:
// its keys are derived once per process from kWalkPassword, the salt and the
// cost below, as a matching check value would have let them be.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archive/EntryKeys.h"

namespace fuzz {

constexpr char kWalkPassword[] = "geheim";

// Argon2id's least cost: the keys of a seed come in no time.
constexpr uint32_t kWalkMemoryKiB = 8, kWalkPasses = 1, kWalkLanes = 1;
constexpr std::array<uint8_t, 16> kWalkSalt = {'o', 'm', 'b', 'r', 'i', 'x', ' ', 'w',
                                               'a', 'l', 'k', ' ', 's', 'a', 'l', 't'};

// The bytes from the password record to the end of the file. The hardened
// record's check value is left zero.
std::vector<uint8_t> WalkTrailer(bool hardened);
// Where the hardened record's check value lies in WalkTrailer, which leaves
// it zero: a seed's trailer differs from WalkTrailer there alone.
constexpr size_t kWalkCheckValueAt = 16 + 3 * 4, kWalkCheckValueSize = 32;

// The hardened keys of kWalkPassword under kWalkSalt and the walk's cost,
// derived on first use by the extractor's Argon2id and held to the writer's.
const TEntryKeys& HardenedWalkKeys();

}  // namespace fuzz
