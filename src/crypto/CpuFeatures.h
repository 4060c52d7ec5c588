// What the CPU offers the crypto code, asked of CPUID once per feature.
// Internal to the crypto layer; each answer is false where the target is not x86.
#pragma once

// AES-NI with SSE2: the 128-bit AES decryptor.
bool CpuHasAesNi();
// VAES on 256-bit registers (with AVX2, and YMM state saved by the system).
bool CpuHasVaes();
// The SHA extensions with the SSSE3 and SSE4.1 shuffles around them.
bool CpuHasShaNi();
