// Our SHA-1 and AES-256-CBC against OpenSSL's, on many inputs; which CPU
// features the crypto code sees.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <fstream>

#include "AesPathTest.h"
#include "Hex.h"
#include "crypto/CpuFeatures.h"
#include "crypto/DecryptStream.h"
#include "crypto/SecHash.h"
#include "support/Noise.h"

namespace {

// Covers every remainder of a 64-byte block over three blocks and more.
TEST(SecHashVersusOpenSsl, AgreesForInputsOf0To200Bytes) {
  NoiseSource random(2024);
  TSecHash hash;
  for (int length = 0; length <= 200; ++length) {
    std::vector<uint8_t> input(length);
    random.Fill(input);
    uint8_t ours[20], standard[SHA_DIGEST_LENGTH];
    hash.HashBuffer(input.data(), length, ours);
    SHA1(input.data(), input.size(), standard);
    for (int i = 0; i < 20; i += 4) std::reverse(standard + i, standard + i + 4);
    EXPECT_EQ(ToHex(ours, 20), ToHex(standard, 20)) << "length " << length;
  }
}

std::vector<uint8_t> OpenSslDecrypt(const std::vector<uint8_t>& ciphertext, const TAesKey& key, const TAesBlock& iv) {
  std::vector<uint8_t> plaintext(ciphertext.size() + 16);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int length = 0, finalLength = 0;
  EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_CIPHER_CTX_set_padding(context, 0);
  EVP_DecryptUpdate(context, plaintext.data(), &length, ciphertext.data(), static_cast<int>(ciphertext.size()));
  EVP_DecryptFinal_ex(context, plaintext.data() + length, &finalLength);
  EVP_CIPHER_CTX_free(context);
  plaintext.resize(length + finalLength);
  return plaintext;
}

// The flags the kernel lists for the first CPU, each followed by a space.
std::string CpuFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) == 0) return line + " ";
  }
  return "";
}

// A wrong CPUID bit would skip every hardware run without a word, or reach
// for instructions the CPU lacks.
TEST(CpuFeatures, EachAvailableExactlyWhenTheCpuListsIt) {
  const std::string flags = CpuFlags();
  const auto listed = [&](const char* flag) { return flags.find(std::string(" ") + flag + " ") != std::string::npos; };
  EXPECT_EQ(HardwareAesAvailable(), listed("aes"));
  EXPECT_EQ(CpuHasVaes(), listed("vaes") && listed("avx2"));
  EXPECT_EQ(CpuHasShaNi(), listed("sha_ni") && listed("ssse3") && listed("sse4_1"));
}

class DecryptStreamVersusOpenSsl : public AesPathTest {};
INSTANTIATE_TEST_SUITE_P(Path, DecryptStreamVersusOpenSsl, ::testing::Values(AesPath::Table, AesPath::Hardware),
                         AesPathName);

// Small sizes and sizes spanning several internal batches, each with its own
// key and IV.
TEST_P(DecryptStreamVersusOpenSsl, AgreesForRandomKeysIvsAndSizes) {
  NoiseSource random(42);
  for (int trial = 0; trial < 200; ++trial) {
    TAesKey key;
    TAesBlock iv;
    random.Fill(key);
    random.Fill(iv);
    const uint32_t blocks = trial % 2 ? random.Below(64) : random.Below(20000);
    std::vector<uint8_t> ciphertext(16 * blocks);
    random.Fill(ciphertext);

    TMemoryStream source, dest;
    source.Write(ciphertext.data(), static_cast<int32_t>(ciphertext.size()));
    DecryptStream(source, 0, key, iv, dest, nullptr);
    ASSERT_TRUE(dest.Bytes() == OpenSslDecrypt(ciphertext, key, iv))
        << "trial " << trial << ", " << ciphertext.size() << " bytes";
  }
}

// Decrypting a long source in Count pieces (IV chained from the last
// ciphertext block) matches one OpenSSL pass over the whole.
TEST_P(DecryptStreamVersusOpenSsl, AgreesWhenDecryptedInPieces) {
  NoiseSource random(7);
  TAesKey key;
  TAesBlock firstIv;
  random.Fill(key);
  random.Fill(firstIv);
  std::vector<uint8_t> ciphertext(300000);
  random.Fill(ciphertext);
  const std::vector<uint8_t> expected = OpenSslDecrypt(ciphertext, key, firstIv);

  for (int32_t piece : {16, 4096, 65520, 65536, 65552, 100000}) {
    TMemoryStream source, dest;
    source.Write(ciphertext.data(), static_cast<int32_t>(ciphertext.size()));
    source.SetPosition(0);
    TAesBlock iv = firstIv;
    while (source.Position() < source.Size()) {
      DecryptStream(source, piece, key, iv, dest, nullptr);
      std::copy_n(&ciphertext[source.Position() - 16], 16, iv.begin());
    }
    EXPECT_TRUE(dest.Bytes() == expected) << "piece " << piece;
  }
}

}  // namespace
