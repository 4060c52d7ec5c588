// The writer's AES-256-CBC encryption (WriterCrypto.h) and zlib compression,
// feeding the output file piece by piece.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "dad/writer/WriterCrypto.h"
#include "dad/writer/WriterFiles.h"

struct z_stream_s;

namespace dad {

// The first 32 bytes of the prepared password, zero-padded.
AesKey KeyFromPassword(const std::string& password);

// One CBC chain from `iv`, written to `out` as it goes. Finish pads the
// plaintext with zero bytes to a whole block (no PKCS#7).
class CbcEncryptor {
 public:
  CbcEncryptor(const AesKey& key, const AesIv& iv, OutputFile& out);
  CbcEncryptor(const CbcEncryptor&) = delete;
  CbcEncryptor& operator=(const CbcEncryptor&) = delete;

  void Update(const uint8_t* data, size_t size);
  int64_t PlainCount() const { return plainCount_; }
  // Returns the ciphertext length, a multiple of 16.
  int64_t Finish();

 private:
  void EncryptBlocks(const uint8_t* data, size_t size);

  AesCbcChain chain_;
  OutputFile& out_;
  // The start of a block that the next Update completes.
  uint8_t partial_[16] = {};
  size_t partialSize_ = 0;
  std::vector<uint8_t> cipher_;
  int64_t plainCount_ = 0;
  int64_t cipherCount_ = 0;
};

// A zlib stream (RFC 1950) handed to `sink` as it is made.
class Deflater {
 public:
  using Sink = std::function<void(const uint8_t* data, size_t size)>;
  Deflater(int level, Sink sink);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Update(const uint8_t* data, size_t size);
  void Finish();

 private:
  void Run(int flush);

  z_stream_s* stream_;
  Sink sink_;
};

// The whole zlib stream of `data`, for the small info and logo blocks.
Bytes Compress(const Bytes& data, int level);

}  // namespace dad
