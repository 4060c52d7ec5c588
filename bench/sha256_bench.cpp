// TSha256 and THmacSha256 on both SHA-256 paths beside OpenSSL's SHA-256 and
// HMAC-SHA256, each over one 256 MiB buffer in one call, in MB/s (10^6 bytes
// per second), with the ratios ours/OpenSSL measured in this one run. The tag
// of a hardened entry is an HMAC over its body, so the HMAC row is the rate
// that bounds the hardened form.
//
//   sha256_bench [--benchmark_repetitions=3] [--benchmark_filter=...] ...
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "crypto/HmacSha256.h"
#include "crypto/Sha256Hardware.h"

namespace {

constexpr size_t kPayloadSize = size_t{256} << 20;
const uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8};

const std::vector<uint8_t>& Payload() {
  static const std::vector<uint8_t> payload = [] {
    std::vector<uint8_t> bytes(kPayloadSize);
    std::mt19937 random(256);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  }();
  return payload;
}

// False, with the run marked, when the path cannot run here.
bool ChoosePath(benchmark::State& state, Sha256Path path) {
  if (path == Sha256Path::Hardware && !CpuHasShaNi()) {
    state.SkipWithError("the CPU has no SHA extensions");
    return false;
  }
  SetSha256Path(path);
  return true;
}

void BM_Sha256(benchmark::State& state, Sha256Path path) {
  if (!ChoosePath(state, path)) return;
  const std::vector<uint8_t>& payload = Payload();
  for (auto _ : state) benchmark::DoNotOptimize(TSha256::Of(payload.data(), payload.size()));
  state.SetBytesProcessed(state.iterations() * payload.size());
  SetSha256Path(Sha256Path::Hardware);
}

void BM_Hmac(benchmark::State& state, Sha256Path path) {
  if (!ChoosePath(state, path)) return;
  const std::vector<uint8_t>& payload = Payload();
  for (auto _ : state) {
    benchmark::DoNotOptimize(THmacSha256::Of(kKey, sizeof kKey, payload.data(), payload.size()));
  }
  state.SetBytesProcessed(state.iterations() * payload.size());
  SetSha256Path(Sha256Path::Hardware);
}

void BM_OpenSslSha256(benchmark::State& state) {
  const std::vector<uint8_t>& payload = Payload();
  uint8_t digest[32];
  unsigned int length = 0;
  for (auto _ : state) {
    EVP_Digest(payload.data(), payload.size(), digest, &length, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * payload.size());
}

void BM_OpenSslHmac(benchmark::State& state) {
  const std::vector<uint8_t>& payload = Payload();
  uint8_t tag[32];
  unsigned int length = 0;
  for (auto _ : state) {
    HMAC(EVP_sha256(), kKey, sizeof kKey, payload.data(), payload.size(), tag, &length);
    benchmark::DoNotOptimize(tag);
  }
  state.SetBytesProcessed(state.iterations() * payload.size());
}

BENCHMARK_CAPTURE(BM_Sha256, plain, Sha256Path::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sha256, hardware, Sha256Path::Hardware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslSha256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hmac, plain, Sha256Path::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Hmac, hardware, Sha256Path::Hardware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslHmac)->Unit(benchmark::kMillisecond);

// The console table as usual, then one row per primitive: the three speeds and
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
      const auto [primitive, column] = RowAndColumn(run.run_name.function_name);
      // A median arrives after the repetitions it sums up and replaces them.
      rates_[primitive][column] = rate->second.value / 1e6;
    }
  }

  void Finalize() override {
    std::printf("\nSHA-256 on %zu MiB in one call; the CPU %s the SHA extensions\n", kPayloadSize >> 20,
                CpuHasShaNi() ? "has" : "lacks");
    std::printf("%-12s %11s %14s %13s %14s %17s\n", "", "plain MB/s", "hardware MB/s", "OpenSSL MB/s", "plain/OpenSSL",
                "hardware/OpenSSL");
    for (const char* primitive : {"SHA-256", "HMAC-SHA256"}) {
      std::map<std::string, double>& rate = rates_[primitive];
      std::printf("%-12s %11.1f %14.1f %13.1f %14.3f %17.3f\n", primitive, rate["plain"], rate["hardware"],
                  rate["openssl"], Ratio(rate["plain"], rate["openssl"]), Ratio(rate["hardware"], rate["openssl"]));
    }
  }

 private:
  static std::pair<std::string, std::string> RowAndColumn(const std::string& name) {
    const std::string primitive = name.find("Hmac") != std::string::npos ? "HMAC-SHA256" : "SHA-256";
    const std::string column = name.find("OpenSsl") != std::string::npos    ? "openssl"
                               : name.find("hardware") != std::string::npos ? "hardware"
                                                                            : "plain";
    return {primitive, column};
  }
  static double Ratio(double ours, double openssl) { return openssl > 0 ? ours / openssl : 0; }

  std::map<std::string, std::map<std::string, double>> rates_;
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
