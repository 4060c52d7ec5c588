/*
 * Builds the same primitives as the OpenSSL build over Windows CNG, with Argon2id from
 * crypto/Argon2id.h. Provider owns one CNG algorithm handle and leaves it null when opening fails,
 * so every user checks Handle() before use. AES keeps its IV in a buffer CNG rewrites on each
 * call, so successive Encrypt calls continue one CBC chain. HMAC opens the SHA-256 provider with
 * the HMAC flag and makes a keyed hash object that Update feeds and Finish closes.
 */
#include "dad/writer/WriterCrypto.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "crypto/Argon2id.h"
#include "dad/writer/WriterTypes.h"

namespace dad {

namespace {

// NTSTATUS success and informational codes are non-negative; error codes have the top bit set.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// Not copyable, so each handle is closed exactly once.
class Provider {
 public:
  explicit Provider(const wchar_t* algorithm, ULONG flags = 0) {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, flags))) handle_ = nullptr;
  }
  ~Provider() {
    if (handle_) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  BCRYPT_ALG_HANDLE Handle() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

}  // namespace

// aes is declared before key, so the destructor body destroys the key before the provider member
// is closed.
struct AesCbcChain::State {
  Provider aes{BCRYPT_AES_ALGORITHM};
  BCRYPT_KEY_HANDLE key = nullptr;
  // CNG carries the chain in the IV: each call leaves the last cipher block here.
  UCHAR iv[16] = {};
  ~State() {
    if (key) BCryptDestroyKey(key);
  }
};

AesCbcChain::AesCbcChain(const AesKey& key, const AesIv& iv) : state_(new State) {
  // Copied into State's own buffer because BCryptEncrypt overwrites the IV it is given.
  std::copy(iv.begin(), iv.end(), state_->iv);
  BCRYPT_ALG_HANDLE aes = state_->aes.Handle();
  // The chaining mode is set on the algorithm handle before the key is made from it, so the key
  // encrypts in CBC; sizeof the wide literal counts its terminating NUL.
  if (!aes ||
      !Succeeded(BCryptSetProperty(aes, BCRYPT_CHAINING_MODE,
                                   reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                                   sizeof BCRYPT_CHAIN_MODE_CBC, 0)) ||
      !Succeeded(BCryptGenerateSymmetricKey(aes, &state_->key, nullptr, 0, const_cast<UCHAR*>(key.data()),
                                            static_cast<ULONG>(key.size()), 0))) {
    throw WriterError("cannot set up AES-256-CBC");
  }
}

AesCbcChain::~AesCbcChain() = default;

void AesCbcChain::Encrypt(const uint8_t* plain, uint8_t* cipher, size_t size) {
  ULONG written = 0;
  // Flags 0 means no padding: size must be a multiple of 16, or the call fails and throws.
  if (!Succeeded(BCryptEncrypt(state_->key, const_cast<PUCHAR>(plain), static_cast<ULONG>(size), nullptr, state_->iv,
                               sizeof state_->iv, cipher, static_cast<ULONG>(size), &written, 0)) ||
      written != size) {
    throw WriterError("AES-256-CBC encryption failed");
  }
}

Sha1Digest Sha1(const void* data, size_t size) {
  // BCryptHash would do it in one call, but only from Windows 10 on.
  Provider sha1(BCRYPT_SHA1_ALGORITHM);
  BCRYPT_HASH_HANDLE hash = nullptr;
  Sha1Digest digest{};
  // Each step runs only if the previous one succeeded, and the hash object is destroyed before any
  // throw.
  bool done = sha1.Handle() && Succeeded(BCryptCreateHash(sha1.Handle(), &hash, nullptr, 0, nullptr, 0, 0));
  done = done &&
         Succeeded(BCryptHashData(hash, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size), 0));
  done = done && Succeeded(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  if (hash) BCryptDestroyHash(hash);
  if (!done) throw WriterError("SHA-1 failed");
  return digest;
}

struct HmacSha256::State {
  // The HMAC flag makes BCryptCreateHash take its secret as the HMAC key; sha256 is declared
  // before hash, so the hash is destroyed first.
  Provider sha256{BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG};
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    if (hash) BCryptDestroyHash(hash);
  }
};

HmacSha256::HmacSha256(const uint8_t* key, size_t keySize) : state_(new State) {
  if (!state_->sha256.Handle() ||
      !Succeeded(BCryptCreateHash(state_->sha256.Handle(), &state_->hash, nullptr, 0, const_cast<PUCHAR>(key),
                                  static_cast<ULONG>(keySize), 0))) {
    throw WriterError("cannot set up HMAC-SHA256");
  }
}

HmacSha256::~HmacSha256() = default;

void HmacSha256::Update(const void* data, size_t size) {
  if (!Succeeded(
          BCryptHashData(state_->hash, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size), 0))) {
    throw WriterError("HMAC-SHA256 failed");
  }
}

Sha256Digest HmacSha256::Finish() {
  Sha256Digest tag{};
  if (!Succeeded(BCryptFinishHash(state_->hash, tag.data(), static_cast<ULONG>(tag.size()), 0))) {
    throw WriterError("HMAC-SHA256 failed");
  }
  return tag;
}

Sha256Digest Argon2idTag(uint32_t memoryKiB, uint32_t passes, uint32_t lanes, const std::string& password,
                         const uint8_t* salt, size_t saltSize) {
  TArgon2Input input;
  input.Password = password;
  // The salt bytes are handed over as characters of the given length.
  input.Salt.assign(reinterpret_cast<const char*>(salt), saltSize);
  Sha256Digest tag{};
  // Done returns the tag and OutOfMemory gets its own message; every other result is reported as
  // parameters out of bounds.
  switch (Argon2id({memoryKiB, passes, lanes}, input, tag.data(), tag.size())) {
    case TArgon2Result::Done: return tag;
    case TArgon2Result::OutOfMemory: throw WriterError("Argon2id failed: not enough memory");
    default: throw WriterError("Argon2id failed: parameters out of bounds");
  }
}

void RandomBytes(uint8_t* out, size_t size) {
  // No algorithm handle is needed with the system-preferred generator flag.
  if (!Succeeded(BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    throw WriterError("no random bytes to be had");
  }
}

}  // namespace dad
