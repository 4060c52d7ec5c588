// The writer's AES-256-CBC and SHA-1 behind one interface. On Linux they are
// OpenSSL's (openssl/WriterCrypto.cpp), never the extractor's own code, so
// that every round trip is checked against an independent implementation.
// dad.exe links no OpenSSL and takes Windows' own, CNG from bcrypt.dll
// (win32/WriterCrypto.cpp). Failures raise WriterError.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dad {

using AesKey = std::array<uint8_t, 32>;
using Sha1Digest = std::array<uint8_t, 20>;

// One CBC chain from a zero IV, without padding: each call goes on where the
// one before it ended.
class AesCbcChain {
 public:
  explicit AesCbcChain(const AesKey& key);
  ~AesCbcChain();
  AesCbcChain(const AesCbcChain&) = delete;
  AesCbcChain& operator=(const AesCbcChain&) = delete;

  // `size` bytes of whole blocks (a multiple of 16) from `plain` to `cipher`.
  void Encrypt(const uint8_t* plain, uint8_t* cipher, size_t size);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The standard SHA-1 of the bytes.
Sha1Digest Sha1(const void* data, size_t size);

}  // namespace dad
