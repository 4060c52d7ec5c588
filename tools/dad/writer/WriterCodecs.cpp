/*
 * Builds the AES key from the password, encrypts a CBC chain into the output file block by block,
 * and compresses with zlib into a callback. In WriteBody a Deflater's sink feeds a CbcEncryptor,
 * so bytes go from the source through deflate and CBC into the file. The Deflater must be finished
 * before the encryptor, or the final zlib output would miss the padding and ciphertext count.
 */
#include "dad/writer/WriterCodecs.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace dad {

AesKey KeyFromPassword(const std::string& password) {
  AesKey key{};
  // A password longer than 32 bytes is cut; a shorter one leaves the key's trailing bytes zero.
  std::copy_n(password.begin(), std::min<size_t>(password.size(), key.size()), key.begin());
  return key;
}

namespace {

constexpr size_t kCipherPiece = 1 << 16;

}  // namespace

CbcEncryptor::CbcEncryptor(const AesKey& key, const AesIv& iv, OutputFile& out)
    : chain_(key, iv), out_(out), cipher_(kCipherPiece) {}

void CbcEncryptor::EncryptBlocks(const uint8_t* data, size_t size) {
  chain_.Encrypt(data, cipher_.data(), size);
  out_.Write(cipher_.data(), size);
  cipherCount_ += static_cast<int64_t>(size);
}

void CbcEncryptor::Update(const uint8_t* data, size_t size) {
  plainCount_ += static_cast<int64_t>(size);
  while (size > 0) {
    size_t taken;
    // Once a block is partly buffered, or fewer than 16 bytes remain, bytes go through partial_ so
    // block order holds; e.g. 20 bytes: 16 are encrypted directly, 4 wait in partial_.
    if (partialSize_ > 0 || size < 16) {
      taken = std::min(size, 16 - partialSize_);
      std::memcpy(partial_ + partialSize_, data, taken);
      partialSize_ += taken;
      if (partialSize_ == 16) {
        EncryptBlocks(partial_, 16);
        partialSize_ = 0;
      }
    } else {
      // Bounded by kCipherPiece because cipher_ holds only that many bytes.
      taken = std::min(size / 16 * 16, kCipherPiece);
      EncryptBlocks(data, taken);
    }
    data += taken;
    size -= taken;
  }
}

int64_t CbcEncryptor::Finish() {
  const uint8_t zeros[16] = {};
  int64_t plain = plainCount_;
  // Pads with zeros to the next whole block, e.g. 20 plain bytes get 12 zeros and give 32 cipher
  // bytes; the restored count keeps padding out of PlainCount.
  Update(zeros, static_cast<size_t>((16 - plain % 16) % 16));
  plainCount_ = plain;
  return cipherCount_;
}

Deflater::Deflater(int level, Sink sink) : stream_(new z_stream{}), sink_(std::move(sink)) {
  // The destructor does not run when the constructor throws, so the stream is freed here.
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
    // With Z_FINISH, loop until zlib reports the stream's end; otherwise a buffer not filled means
    // all input was taken.
    if (flush == Z_FINISH ? result == Z_STREAM_END : stream_->avail_out != 0) return;
  }
}

Bytes Compress(const Bytes& data, int level) {
  Bytes result;
  Deflater deflater(level,
                    [&](const uint8_t* piece, size_t size) { result.insert(result.end(), piece, piece + size); });
  deflater.Update(data.data(), data.size());
  deflater.Finish();
  return result;
}

}  // namespace dad
