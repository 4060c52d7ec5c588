#include "dad/writer/WriterCrypto.h"

#include <openssl/evp.h>

#include "dad/writer/ArchiveWriter.h"

namespace dad {

struct AesCbcChain::State {
  EVP_CIPHER_CTX* context = nullptr;
  ~State() { EVP_CIPHER_CTX_free(context); }
};

AesCbcChain::AesCbcChain(const AesKey& key) : state_(new State) {
  const unsigned char iv[16] = {};
  state_->context = EVP_CIPHER_CTX_new();
  if (!state_->context || EVP_EncryptInit_ex(state_->context, EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1 ||
      EVP_CIPHER_CTX_set_padding(state_->context, 0) != 1) {
    throw WriterError("cannot set up AES-256-CBC");
  }
}

AesCbcChain::~AesCbcChain() = default;

void AesCbcChain::Encrypt(const uint8_t* plain, uint8_t* cipher, size_t size) {
  int written = 0;
  // Without padding, whole blocks come out whole: nothing is held back.
  if (EVP_EncryptUpdate(state_->context, cipher, &written, plain, static_cast<int>(size)) != 1 ||
      static_cast<size_t>(written) != size) {
    throw WriterError("AES-256-CBC encryption failed");
  }
}

Sha1Digest Sha1(const void* data, size_t size) {
  Sha1Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest.data(), &length, EVP_sha1(), nullptr) != 1 || length != digest.size()) {
    throw WriterError("SHA-1 failed");
  }
  return digest;
}

}  // namespace dad
