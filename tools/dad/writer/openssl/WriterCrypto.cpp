/*
 * Builds the writer's crypto primitives over OpenSSL's EVP interfaces and libargon2. The
 * primitives are AES-256-CBC without padding, SHA-1, HMAC-SHA256, a raw Argon2id tag and random
 * bytes. Each failure raises WriterError. The AES and HMAC classes keep their OpenSSL handles in a
 * State that frees them when destroyed. The AES context carries the chain between Encrypt calls,
 * so consecutive calls form one CBC stream.
 */
#include "dad/writer/WriterCrypto.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include "dad/writer/WriterTypes.h"

namespace dad {

struct AesCbcChain::State {
  EVP_CIPHER_CTX* context = nullptr;
  ~State() { EVP_CIPHER_CTX_free(context); }
};

// The key is used as a 256-bit AES key and the IV as the chain's starting value.
AesCbcChain::AesCbcChain(const AesKey& key, const AesIv& iv) : state_(new State) {
  state_->context = EVP_CIPHER_CTX_new();
  if (!state_->context || EVP_EncryptInit_ex(state_->context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
      EVP_CIPHER_CTX_set_padding(state_->context, 0) != 1) {
    throw WriterError("cannot set up AES-256-CBC");
  }
}

AesCbcChain::~AesCbcChain() = default;

// With padding off, a size that is not a multiple of 16 leaves the tail buffered; written then
// falls short and the call throws.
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
  // Also rejects any digest length other than the 20-byte Sha1Digest.
  if (EVP_Digest(data, size, digest.data(), &length, EVP_sha1(), nullptr) != 1 || length != digest.size()) {
    throw WriterError("SHA-1 failed");
  }
  return digest;
}

struct HmacSha256::State {
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* context = nullptr;
  ~State() {
    // The context is freed before the MAC algorithm it was made from.
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
  }
};

HmacSha256::HmacSha256(const uint8_t* key, size_t keySize) : state_(new State) {
  // The name sits in a mutable array because the parameter constructor takes a non-const char
  // pointer; size 0 makes it use the string's length.
  char digest[] = "SHA256";
  const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                   OSSL_PARAM_construct_end()};
  // Fetched from the default library context with no property query.
  state_->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  // A failed fetch leaves the context null, which the check below turns into a throw.
  state_->context = state_->mac ? EVP_MAC_CTX_new(state_->mac) : nullptr;
  if (!state_->context || EVP_MAC_init(state_->context, key, keySize, parameters) != 1) {
    throw WriterError("cannot set up HMAC-SHA256");
  }
}

HmacSha256::~HmacSha256() = default;

void HmacSha256::Update(const void* data, size_t size) {
  if (EVP_MAC_update(state_->context, static_cast<const unsigned char*>(data), size) != 1) {
    throw WriterError("HMAC-SHA256 failed");
  }
}

Sha256Digest HmacSha256::Finish() {
  Sha256Digest tag{};
  size_t length = 0;
  // Limits output to 32 bytes and requires exactly that many.
  if (EVP_MAC_final(state_->context, tag.data(), &length, tag.size()) != 1 || length != tag.size()) {
    throw WriterError("HMAC-SHA256 failed");
  }
  return tag;
}

Sha256Digest Argon2idTag(uint32_t memoryKiB, uint32_t passes, uint32_t lanes, const std::string& password,
                         const uint8_t* salt, size_t saltSize) {
  Sha256Digest tag{};
  // Passes passes, memoryKiB and lanes in the order libargon2 takes them, and fills all 32 tag
  // bytes.
  const int result = argon2id_hash_raw(passes, memoryKiB, lanes, password.data(), password.size(), salt, saltSize,
                                       tag.data(), tag.size());
  if (result != ARGON2_OK) throw WriterError(std::string("Argon2id failed: ") + argon2_error_message(result));
  return tag;
}

void RandomBytes(uint8_t* out, size_t size) {
  // The size is narrowed to int for RAND_bytes.
  if (RAND_bytes(out, static_cast<int>(size)) != 1) throw WriterError("no random bytes to be had");
}

}  // namespace dad
