// DecryptStream beside OpenSSL's EVP AES-256-CBC decryption (padding off) on the
// same ciphertext, in MB/s (10^6 bytes per second), with the ratio ours/OpenSSL.
//
//   decrypt_bench [--benchmark_min_time=2] ...
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "crypto/Aes.h"

namespace {

struct TBenchInput {
  TAesKey key;
  TAesBlock iv;
  std::vector<uint8_t> ciphertext;
};

const TBenchInput& Input(int64_t size) {
  static std::map<int64_t, TBenchInput> inputs;
  TBenchInput& input = inputs[size];
  if (input.ciphertext.empty()) {
    std::mt19937 random(static_cast<uint32_t>(size));
    for (uint8_t& b : input.key) b = static_cast<uint8_t>(random());
    for (uint8_t& b : input.iv) b = static_cast<uint8_t>(random());
    input.ciphertext.resize(static_cast<size_t>(size));
    for (uint8_t& b : input.ciphertext) b = static_cast<uint8_t>(random());
  }
  return input;
}

// As the entry walk calls it: a memory source rewound, Count = its size.
void BM_DecryptStream(benchmark::State& state) {
  const TBenchInput& input = Input(state.range(0));
  TMemoryStream source, dest;
  source.Write(input.ciphertext.data(), static_cast<int32_t>(input.ciphertext.size()));
  for (auto _ : state) {
    source.SetPosition(0);
    dest.SetPosition(0);
    DecryptStream(source, source.Size(), input.key, input.iv, dest, nullptr);
    benchmark::DoNotOptimize(dest.Memory());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenSsl(benchmark::State& state) {
  const TBenchInput& input = Input(state.range(0));
  std::vector<uint8_t> plaintext(input.ciphertext.size() + 16);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    int length = 0, finalLength = 0;
    EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, input.key.data(), input.iv.data());
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_DecryptUpdate(context, plaintext.data(), &length, input.ciphertext.data(),
                      static_cast<int>(input.ciphertext.size()));
    EVP_DecryptFinal_ex(context, plaintext.data() + length, &finalLength);
    benchmark::DoNotOptimize(plaintext.data());
  }
  EVP_CIPHER_CTX_free(context);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DecryptStream)->Arg(16 << 10)->Arg(1 << 20);
BENCHMARK(BM_OpenSsl)->Arg(16 << 10)->Arg(1 << 20);

// The console table as usual, then one line per size: both speeds and ours /
// OpenSSL.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      const std::string name = run.benchmark_name();
      const bool ours = name.rfind("BM_DecryptStream/", 0) == 0;
      const int64_t size = std::stoll(name.substr(name.find('/') + 1));
      (ours ? ours_ : openssl_)[size] = rate->second.value / 1e6;
    }
  }

  void Finalize() override {
    std::printf("\n%10s %18s %16s %8s\n", "size", "DecryptStream MB/s", "OpenSSL MB/s",
                "ratio");
    for (const auto& [size, mbPerSecond] : ours_) {
      const auto peer = openssl_.find(size);
      if (peer == openssl_.end()) continue;
      std::printf("%10lld %18.1f %16.1f %8.3f\n", static_cast<long long>(size), mbPerSecond,
                  peer->second, mbPerSecond / peer->second);
    }
  }

 private:
  std::map<int64_t, double> ours_, openssl_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
