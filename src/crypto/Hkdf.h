// HKDF with HMAC-SHA256 (RFC 5869): extract, then expand to any length up to
// 255 hash lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/Sha256.h"

TSha256Digest HkdfExtract(const std::vector<uint8_t>& salt, const uint8_t* inputKey, size_t inputKeySize);
// `length` bytes (at most 255 * 32; more is refused with an empty result).
std::vector<uint8_t> HkdfExpand(const TSha256Digest& pseudoRandomKey, const std::string& info, size_t length);
