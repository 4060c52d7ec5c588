// bench_payload: the end-to-end benchmark's payload, the same bytes written
// twice: as one file and cut into a tree of files. Pieces of text (a German-ish
// word salad with CP1252 umlauts), of machine-code-like binary and of random
// bytes take turns, so that the whole compresses about as a real software
// package does. Deterministic: one fixed seed and only the raw output of
// std::mt19937_64, which the C++ standard defines bit for bit.
//
//   bench_payload MIB FILE TREE_FOLDER FILE_COUNT
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class Source {
 public:
  uint64_t Next() { return random_(); }
  // 0 .. bound-1; the small bias of the modulo does not matter here.
  uint64_t Below(uint64_t bound) { return random_() % bound; }
  double Unit() { return static_cast<double>(random_() >> 11) / 9007199254740992.0; }

 private:
  std::mt19937_64 random_{20261212};
};

std::vector<std::string> MakeWords(Source& source) {
  const char* const syllables[] = {"ver",  "schl", "\xFC", "ssel",  "ung", "da",  "tei", "en",   "ord", "ner",
                                   "pa",   "ket",  "aus",  "f\xFC", "hr",  "bar", "ein", "stel", "lun", "gen",
                                   "zu",   "gr",   "\xF6", "\xDF",  "e",   "an",  "wen", "der",  "pro", "gramm",
                                   "sich", "er",   "heit", "k\xE4", "lt",  "e",   "be",  "trieb"};
  std::vector<std::string> words(1200);
  for (std::string& word : words) {
    for (uint64_t n = 1 + source.Below(4); n > 0; --n) word += syllables[source.Below(std::size(syllables))];
  }
  return words;
}

// Lines of words, the frequent ones far more frequent (a Zipf-like skew).
void AppendText(Source& source, const std::vector<std::string>& words, size_t size, Bytes& out) {
  const size_t end = out.size() + size;
  size_t column = 0;
  while (out.size() < end) {
    const double skew = source.Unit();
    const std::string& word = words[static_cast<size_t>(skew * skew * skew * words.size())];
    out.insert(out.end(), word.begin(), word.end());
    column += word.size() + 1;
    const bool lineEnd = column > 60 + source.Below(20);
    out.push_back(lineEnd ? '\n' : source.Below(12) == 0 ? '.' : ' ');
    if (lineEnd) column = 0;
  }
  out.resize(end);
}

// Opcode-like byte groups from a small skewed table, operands from a small
// pool of addresses, zero padding now and then: about what code sections hold.
struct CodeTable {
  explicit CodeTable(Source& source) {
    for (Bytes& op : opcodes)
      for (uint64_t n = 1 + source.Below(3); n > 0; --n) op.push_back(static_cast<uint8_t>(source.Next()));
    for (uint32_t& address : addresses) address = 0x401000 + static_cast<uint32_t>(source.Below(0x40000));
  }
  Bytes opcodes[64];
  uint32_t addresses[256];
};

void AppendBinary(Source& source, const CodeTable& table, size_t size, Bytes& out) {
  const size_t end = out.size() + size;
  while (out.size() < end) {
    const double skew = source.Unit();
    const Bytes& op = table.opcodes[static_cast<size_t>(skew * skew * 64)];
    out.insert(out.end(), op.begin(), op.end());
    switch (source.Below(8)) {
      case 0:
      case 1: out.push_back(static_cast<uint8_t>(source.Below(16))); break;
      case 2:
      case 3: {
        const uint32_t address = table.addresses[source.Below(256)];
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(address >> shift));
        break;
      }
      case 4:
        if (source.Below(16) == 0) out.insert(out.end(), 1 + source.Below(15), 0);
        break;
      default: break;
    }
  }
  out.resize(end);
}

void AppendRandom(Source& source, size_t size, Bytes& out) {
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t value = source.Next();
    for (size_t b = 0; b < 8 && i + b < size; ++b) out.push_back(static_cast<uint8_t>(value >> (8 * b)));
  }
}

// Pieces of 16 KiB to 1 MiB: half text, three tenths binary, a fifth random.
Bytes MakePayload(Source& source, size_t size) {
  const std::vector<std::string> words = MakeWords(source);
  const CodeTable code(source);
  Bytes payload;
  payload.reserve(size + (1u << 20));
  while (payload.size() < size) {
    const size_t piece = std::min<size_t>(size - payload.size(), (16u << 10) + source.Below(1u << 20));
    const uint64_t kind = source.Below(10);
    if (kind < 5)
      AppendText(source, words, piece, payload);
    else if (kind < 8)
      AppendBinary(source, code, piece, payload);
    else
      AppendRandom(source, piece, payload);
  }
  return payload;
}

// File sizes spread over two and a half decades (log-uniform), scaled to add up.
std::vector<size_t> FileSizes(Source& source, size_t total, size_t count) {
  std::vector<double> weights(count);
  double sum = 0;
  for (double& weight : weights) sum += weight = std::exp(source.Unit() * std::log(300.0));
  std::vector<size_t> sizes(count);
  size_t given = 0;
  for (size_t i = 0; i < count; ++i) given += sizes[i] = static_cast<size_t>(weights[i] / sum * total);
  sizes.back() += total - given;
  return sizes;
}

bool WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// tree/dNN/sN/fNNNN.dat: 20 files a folder, folders two deep.
bool WriteTree(Source& source, const Bytes& payload, const fs::path& root, size_t count) {
  const std::vector<size_t> sizes = FileSizes(source, payload.size(), count);
  size_t offset = 0;
  for (size_t i = 0; i < count; ++i) {
    char name[64];
    snprintf(name, sizeof name, "d%02zu/s%zu/f%04zu.dat", i / 100, i / 20 % 5, i);
    const fs::path path = root / name;
    fs::create_directories(path.parent_path());
    if (!WriteFile(path, payload.data() + offset, sizes[i])) return false;
    offset += sizes[i];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: bench_payload MIB FILE TREE_FOLDER FILE_COUNT\n");
    return 2;
  }
  const size_t size = std::strtoull(argv[1], nullptr, 10) << 20;
  const size_t count = std::strtoull(argv[4], nullptr, 10);
  Source source;
  const Bytes payload = MakePayload(source, size);
  std::error_code ignored;
  fs::remove_all(argv[3], ignored);
  if (!WriteFile(argv[2], payload.data(), payload.size()) || !WriteTree(source, payload, argv[3], count)) {
    fprintf(stderr, "bench_payload: cannot write %s or %s\n", argv[2], argv[3]);
    return 1;
  }
  return 0;
}
