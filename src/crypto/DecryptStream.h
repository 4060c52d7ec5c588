// AES-256 CBC decryption from stream to stream, in bounded pieces.
#pragma once

#include <cstdint>

#include "base/Stream.h"
#include "crypto/Aes.h"

// Receives the count of plaintext bytes written so far.
using TProgressProc = void (*)(int32_t done);

// Decrypts `count` bytes from the source's position (0: the whole source from
// its start) into dest. Reports Progress(0) first, then about every twentieth
// of the data, then the full size. Raises EAESError "Invalid buffer size for
// decryption" when the size is not a multiple of 16, and Exception "Stream read
// error" / "Stream write error" when a block cannot be moved whole.
void DecryptStream(TStream& source, int64_t count, const TAesKey& key, const TAesBlock& iv, TStream& dest,
                   TProgressProc progress);
