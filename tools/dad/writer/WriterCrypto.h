// The writer's AES-256-CBC, SHA-1, HMAC-SHA256, Argon2id and random bytes
// behind one interface. On Linux they are OpenSSL's and libargon2's
// (openssl/WriterCrypto.cpp), never the extractor's own code, so that every
// round trip is checked against an independent implementation. dad.exe links
// no OpenSSL and takes Windows' own, CNG from bcrypt.dll
// (win32/WriterCrypto.cpp); Windows has no Argon2id, so dad.exe derives with
// the extractor's (crypto/Argon2id.h), which the tests hold to libargon2 and
// to the Linux dad's bytes. Failures raise WriterError.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dad {

using AesKey = std::array<uint8_t, 32>;
using AesIv = std::array<uint8_t, 16>;
using Sha1Digest = std::array<uint8_t, 20>;
using Sha256Digest = std::array<uint8_t, 32>;

// One CBC chain from `iv`, without padding: each call goes on where the one
// before it ended.
class AesCbcChain {
 public:
  explicit AesCbcChain(const AesKey& key, const AesIv& iv = AesIv{});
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

// HMAC-SHA256, fed in pieces.
class HmacSha256 {
 public:
  HmacSha256(const uint8_t* key, size_t keySize);
  ~HmacSha256();
  HmacSha256(const HmacSha256&) = delete;
  HmacSha256& operator=(const HmacSha256&) = delete;

  void Update(const void* data, size_t size);
  Sha256Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Argon2id (RFC 9106, version 0x13) with a 32-byte tag.
Sha256Digest Argon2idTag(uint32_t memoryKiB, uint32_t passes, uint32_t lanes, const std::string& password,
                         const uint8_t* salt, size_t saltSize);

// Bytes from the system's secure random source.
void RandomBytes(uint8_t* out, size_t size);

}  // namespace dad
