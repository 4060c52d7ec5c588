// DecryptStream on both AES paths beside OpenSSL's EVP AES-256-CBC decryption
// (padding off) on the same ciphertext, in MB/s (10^6 bytes per second), with
// the ratios ours/OpenSSL measured in this one run.
//
// OpenSSL picks its code from OPENSSL_ia32cap when it starts, so its table code
// needs a run of its own: bench/decrypt-bench makes both runs and prints the
// ratios the goals speak of.
//
//   decrypt_bench [--benchmark_repetitions=5] [--benchmark_filter=...] ...
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "crypto/DecryptStream.h"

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
void BM_DecryptStream(benchmark::State& state, AesPath path) {
  if (path == AesPath::Hardware && !HardwareAesAvailable()) {
    state.SkipWithError("the CPU has no AES-NI");
    return;
  }
  SetAesPath(path);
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
  SetAesPath(AesPath::Hardware);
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

BENCHMARK_CAPTURE(BM_DecryptStream, table, AesPath::Table)->Arg(16 << 10)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_DecryptStream, hardware, AesPath::Hardware)->Arg(16 << 10)->Arg(1 << 20);
BENCHMARK(BM_OpenSsl)->Arg(16 << 10)->Arg(1 << 20);

// The console table as usual, then one row per size: the three speeds and
// each path / OpenSSL. With repetitions, the medians.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      const std::string& name = run.run_name.function_name;
      const char* column = name == "BM_DecryptStream/table"      ? "table"
                           : name == "BM_DecryptStream/hardware" ? "hardware"
                                                                 : "openssl";
      // A median arrives after the repetitions it sums up and replaces them.
      rates_[std::stoll(run.run_name.args)][column] = rate->second.value / 1e6;
    }
  }

  void Finalize() override {
    const char* mask = std::getenv("OPENSSL_ia32cap");
    std::printf("\nOpenSSL: EVP AES-256-CBC, OPENSSL_ia32cap=%s\n", mask ? mask : "(unset)");
    std::printf("%10s %12s %14s %13s %14s %17s\n", "size", "table MB/s", "hardware MB/s", "OpenSSL MB/s",
                "table/OpenSSL", "hardware/OpenSSL");
    for (auto& [size, rate] : rates_) {
      std::printf("%10lld %12.1f %14.1f %13.1f %14.3f %17.3f\n", static_cast<long long>(size), rate["table"],
                  rate["hardware"], rate["openssl"], Ratio(rate["table"], rate["openssl"]),
                  Ratio(rate["hardware"], rate["openssl"]));
    }
  }

 private:
  static double Ratio(double ours, double openssl) { return openssl > 0 ? ours / openssl : 0; }

  std::map<int64_t, std::map<std::string, double>> rates_;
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
