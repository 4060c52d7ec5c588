// The AES-NI decryptor behind DecryptCbcBlocks. Internal to the crypto layer.
#pragma once

#include "crypto/Aes.h"

// CPUID asked once; false where the target is not x86.
bool CpuHasAesNi();
// VAES on 256-bit registers, which DecryptCbcBlocksAesNi uses where it can.
bool CpuHasVaes();
// Same contract as DecryptCbcBlocks; call only when CpuHasAesNi().
void DecryptCbcBlocksAesNi(const TKeySchedule& schedule, uint8_t chain[16], uint8_t* data, int64_t blocks);
