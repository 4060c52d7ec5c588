#include "dad/writer/WriterCodecs.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace dad {

AesKey KeyFromPassword(const std::string& password) {
  AesKey key{};
  std::copy_n(password.begin(), std::min<size_t>(password.size(), key.size()), key.begin());
  return key;
}

CbcEncryptor::CbcEncryptor(const AesKey& key, OutputFile& out) : context_(EVP_CIPHER_CTX_new()), out_(out) {
  const unsigned char iv[16] = {};
  if (!context_ || EVP_EncryptInit_ex(context_, EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1 ||
      EVP_CIPHER_CTX_set_padding(context_, 0) != 1) {
    EVP_CIPHER_CTX_free(context_);
    throw WriterError("cannot set up AES-256-CBC");
  }
}

CbcEncryptor::~CbcEncryptor() {
  EVP_CIPHER_CTX_free(context_);
}

void CbcEncryptor::Update(const uint8_t* data, size_t size) {
  constexpr size_t kPiece = 1 << 16;
  std::vector<uint8_t> cipher(kPiece + 16);
  while (size > 0) {
    size_t n = std::min(size, kPiece);
    int written = 0;
    if (EVP_EncryptUpdate(context_, cipher.data(), &written, data, static_cast<int>(n)) != 1) {
      throw WriterError("AES-256-CBC encryption failed");
    }
    out_.Write(cipher.data(), static_cast<size_t>(written));
    cipherCount_ += written;
    plainCount_ += static_cast<int64_t>(n);
    data += n;
    size -= n;
  }
}

int64_t CbcEncryptor::Finish() {
  const uint8_t zeros[16] = {};
  int64_t plain = plainCount_;
  Update(zeros, static_cast<size_t>((16 - plain % 16) % 16));
  plainCount_ = plain;
  uint8_t rest[16];
  int written = 0;
  // Without padding and with whole blocks fed, nothing is left to emit.
  if (EVP_EncryptFinal_ex(context_, rest, &written) != 1 || written != 0) {
    throw WriterError("AES-256-CBC encryption failed");
  }
  return cipherCount_;
}

Deflater::Deflater(int level, Sink sink) : stream_(new z_stream{}), sink_(std::move(sink)) {
  if (deflateInit(stream_, level) != Z_OK) {
    delete stream_;
    throw WriterError("cannot set up zlib level " + std::to_string(level));
  }
}

Deflater::~Deflater() {
  deflateEnd(stream_);
  delete stream_;
}

void Deflater::Update(const uint8_t* data, size_t size) {
  // avail_in is 32 bits wide: feed large inputs in pieces.
  while (size > 0) {
    size_t n = std::min<size_t>(size, 1 << 20);
    stream_->next_in = const_cast<Bytef*>(data);
    stream_->avail_in = static_cast<uInt>(n);
    Run(Z_NO_FLUSH);
    data += n;
    size -= n;
  }
}

void Deflater::Finish() {
  stream_->next_in = nullptr;
  stream_->avail_in = 0;
  Run(Z_FINISH);
}

void Deflater::Run(int flush) {
  uint8_t out[1 << 16];
  for (;;) {
    stream_->next_out = out;
    stream_->avail_out = sizeof out;
    int result = deflate(stream_, flush);
    if (result == Z_STREAM_ERROR) throw WriterError("zlib compression failed");
    sink_(out, sizeof out - stream_->avail_out);
    if (flush == Z_FINISH ? result == Z_STREAM_END : stream_->avail_out != 0) return;
  }
}

Bytes Compress(const Bytes& data, int level) {
  Bytes result;
  Deflater deflater(level, [&](const uint8_t* piece, size_t size) { result.insert(result.end(), piece, piece + size); });
  deflater.Update(data.data(), data.size());
  deflater.Finish();
  return result;
}

}  // namespace dad
