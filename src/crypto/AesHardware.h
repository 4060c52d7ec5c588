// The AES-NI decryptor behind DecryptCbcBlocks. Internal to the crypto layer.
#pragma once

#include "crypto/Aes.h"
#include "crypto/CpuFeatures.h"

// Same contract as DecryptCbcBlocks; call only when CpuHasAesNi(). Uses VAES
// where CpuHasVaes().
void DecryptCbcBlocksAesNi(const TKeySchedule& schedule, uint8_t chain[16], uint8_t* data, int64_t blocks);
