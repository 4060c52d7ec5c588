// dad extract and dad test on several workers (-j 4: the entries in
// parallel, large bodies pipelined, the igzip inflater) against the
// extractor's own walk on one thread (-j 1): the same files, statuses,
// reports and JSON, for bodies whose zlib data fails in every way the body
// copy tells apart, small and large, for names that meet one another, for a
// disk that fills up and for a system short of open files; and the bar of
// one large entry, which moves as often on workers as on one thread.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dad/parallel/DeflateCheck.h"
#include "dad/parallel/EntryWorkers.h"
#include "dad/parallel/WorkerBodies.h"
#include "dad/parallel/IgzipInflater.h"
#include "dad/writer/ArchiveWriter.h"
#include "platform/Clock.h"
#include "support/ArchiveFixture_native.h"
#include "support/Noise.h"
#include "support/SmallFileSystem_native.h"
#include "support/TempFolder.h"
#include "DadTestSupport.h"

namespace dad {
namespace {

namespace fs = std::filesystem;
using dadtest::DadResult;
using dadtest::RunDad;
using dadtest::TreeOf;

const char kPassword[] = "geheim";
// Past kPipelineFrom: read, inflated and written on threads of their own.
constexpr size_t kLarge = 3 * 1024 * 1024 + 4321;
constexpr size_t kSmall = 200 * 1000;
static_assert(kLarge > static_cast<size_t>(kPipelineFrom) && kSmall < static_cast<size_t>(kPipelineFrom), "");

// Runs of words and of noise in turn: data that deflates about as real files
// do, with long matches and stored stretches.
Bytes Mixed(size_t size, uint32_t seed) {
  NoiseSource noise(seed);
  const char* const words[] = {"Daten ", "entpacken ", "Ordner ", "Schl\xFCssel ", "\n", "Paket "};
  Bytes bytes;
  while (bytes.size() < size) {
    const bool text = noise.Below(3) != 0;
    for (uint32_t n = 1000 + noise.Below(6000); n > 0 && bytes.size() < size; --n) {
      if (!text) {
        bytes.push_back(noise.Byte());
        continue;
      }
      for (const char* c = words[noise.Below(6)]; *c && bytes.size() < size; ++c)
        bytes.push_back(static_cast<uint8_t>(*c));
    }
  }
  return bytes;
}

Bytes Zlib(const Bytes& data, int level = 6, int windowBits = 15, const Bytes* dictionary = nullptr) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  if (dictionary) deflateSetDictionary(&z, dictionary->data(), static_cast<uInt>(dictionary->size()));
  Bytes out(deflateBound(&z, data.size()));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// `stream` as the body of an entry read as compressed, stating `plainSize`.
WriterEntry Body(const std::string& name, Bytes stream, int32_t plainSize) {
  WriterEntry entry;
  entry.name = name;
  entry.content = std::move(stream);
  entry.overrides.plainSize = plainSize;
  return entry;
}

WriterEntry File(const std::string& name, const std::string& content, bool runAfter = false) {
  WriterEntry entry;
  entry.name = name;
  entry.content = Bytes(content.begin(), content.end());
  entry.zlibLevel = 6;
  entry.runAfter = runAfter;
  return entry;
}

Bytes Flipped(Bytes bytes, size_t at, size_t count = 1) {
  for (size_t i = at; i < at + count && i < bytes.size(); ++i) bytes[i] ^= 0x55;
  return bytes;
}

Bytes Cut(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)); }

// Deflate written bit by bit: the first bit of a value lowest, Huffman codes
// first bit first.
class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  void PutCode(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  Bytes Done() { return bytes_; }

 private:
  void Bit(uint32_t bit) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<uint8_t>(bytes_.back() | (bit << used_));
    used_ = (used_ + 1) % 8;
  }
  Bytes bytes_;
  int used_ = 0;
};

// The canonical codes of deflate for `lengths`.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  std::vector<uint32_t> codes(lengths.size());
  uint32_t code = 0;
  for (int length = 1; length <= 15; ++length) {
    for (size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == length) codes[s] = code++;
    }
    code <<= 1;
  }
  return codes;
}

enum class Incomplete { LiteralCode, DistanceCode };

// `content` as a zlib stream of literals only, in dynamic blocks of 64 KiB
// whose codes are complete, but for the last block: its literal/length or
// its distance code leaves codes unused. Its check value and length are
// right, and no symbol it sends is one its codes lack.
Bytes WithIncompleteCode(const Bytes& content, Incomplete which) {
  BitWriter out;
  out.Put(0x9C78, 16);
  const size_t block = 64 * 1024;
  for (size_t at = 0; at < content.size(); at += block) {
    const bool last = at + block >= content.size();
    std::vector<int> literals(257, 8), distances = {1, 1};
    literals[255] = 9;
    literals[256] = 9;
    if (last && which == Incomplete::LiteralCode) literals[256] = 10;
    if (last && which == Incomplete::DistanceCode) distances[1] = 2;
    out.Put(last ? 1 : 0, 1);
    out.Put(2, 2);
    out.Put(0, 5);   // 257 literal/length codes
    out.Put(1, 5);   // 2 distance codes
    out.Put(15, 4);  // 19 code length codes
    // Eight lengths of 3 bits each for the code of the code lengths.
    const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<int> lengthLengths(19, 0);
    for (int used : {0, 1, 2, 8, 9, 10, 17, 18}) lengthLengths[used] = 3;
    for (int symbol : order) out.Put(static_cast<uint32_t>(lengthLengths[symbol]), 3);
    const std::vector<uint32_t> lengthCodes = CanonicalCodes(lengthLengths);
    std::vector<int> all = literals;
    all.insert(all.end(), distances.begin(), distances.end());
    for (int length : all) out.PutCode(lengthCodes[length], 3);
    const std::vector<uint32_t> codes = CanonicalCodes(literals);
    for (size_t i = at; i < std::min(at + block, content.size()); ++i)
      out.PutCode(codes[content[i]], literals[content[i]]);
    out.PutCode(codes[256], literals[256]);
  }
  Bytes stream = out.Done();
  const uint32_t check = adler32(1, content.data(), static_cast<uInt>(content.size()));
  for (int shift : {24, 16, 8, 0}) stream.push_back(static_cast<uint8_t>(check >> shift));
  return stream;
}

// Every way a compressed body can fail that the body copy tells apart, and
// ways that must not fail, each as a small body and as a pipelined one.
std::vector<WriterEntry> TroubledBodies() {
  std::vector<WriterEntry> entries;
  for (size_t size : {kSmall, kLarge}) {
    const std::string tag = size == kSmall ? "small" : "large";
    const Bytes content = Mixed(size, static_cast<uint32_t>(size));
    const Bytes stream = Zlib(content);
    const int32_t plain = static_cast<int32_t>(size);
    const Bytes dictionary(300, 'D');
    auto name = [&](const char* what) { return "C:\\" + tag + "\\" + what + ".bin"; };
    entries.push_back(Body(name("good"), stream, plain));
    entries.push_back(Body(name("cut-at-its-size"), stream, plain / 2));
    entries.push_back(Body(name("stated-too-large"), stream, plain + 1000));
    entries.push_back(Body(name("wrong-check-value"), Flipped(stream, stream.size() - 1), plain));
    entries.push_back(Body(name("cut-at-its-size-wrong-check-value"), Flipped(stream, stream.size() - 1), plain / 2));
    // Whole blocks without the check value: no padding comes to stand in for it.
    const size_t beforeCheck = (stream.size() - 4) / 16 * 16;
    entries.push_back(Body(name("ends-before-check-value"), Cut(stream, beforeCheck), plain / 2));
    entries.push_back(Body(name("ends-halfway"), Cut(stream, stream.size() / 2), plain));
    entries.push_back(Body(name("damaged-early"), Flipped(stream, stream.size() / 10, 8), plain));
    entries.push_back(Body(name("damaged-late"), Flipped(stream, stream.size() * 9 / 10, 8), plain));
    entries.push_back(Body(name("16-KiB-window"), Zlib(content, 6, 14), plain));
    entries.push_back(Body(name("stored-blocks"), Zlib(content, 0), plain));
    entries.push_back(Body(name("preset-dictionary"), Zlib(content, 6, 15, &dictionary), plain));
    entries.push_back(Body(name("not-zlib"), Mixed(size / 2, 99), plain));
    entries.push_back(
        Body(name("incomplete-literal-code"), WithIncompleteCode(content, Incomplete::LiteralCode), plain));
    entries.push_back(
        Body(name("incomplete-distance-code"), WithIncompleteCode(content, Incomplete::DistanceCode), plain));
  }
  return entries;
}

// Names that meet: the same file twice (in two cases of letters), a file
// where a folder is to be made and the other way round, a short-name alias,
// the message file and the file to run.
std::vector<WriterEntry> MeetingNames() {
  return {File("C:\\dup\\same.txt", "first"),
          File("C:\\other\\a.txt", "a"),
          File("C:\\dup\\same.txt", "second"),
          File("C:\\DUP\\Same.txt", "third"),
          File("C:\\clash\\x", "a file named x"),
          File("C:\\clash\\x\\inner.txt", "inside x"),
          File("C:\\clash2\\y\\inner.txt", "inside y"),
          File("C:\\clash2\\y", "a file named y"),
          File("C:\\tilde\\LONGNA~1.TXT", "short name"),
          File("C:\\tilde\\longname.txt", "long name"),
          File("C:\\12MSGevt.txt", "hello"),
          File("C:\\setup\\start.exe", "MZ", true),
          File("C:\\..\\evil.txt", "refused")};
}

// What the real dad is given of the system it runs on.
struct HostLimits {
  rlim_t openFiles = 0;        // at most this many files open at once; 0: as the test has it
  bool creatingFails = false;  // every new file refused as a full descriptor table refuses it
};

// A filter that fails every open(2) that would create a file (O_CREAT, or
// O_TMPFILE for a new file made without a name) with EMFILE, as
// when the descriptors have run out, and lets reading go on: the test can
// thus reach a part file refused without starving the rest of the program
// (its sanitizers among it) of descriptors.
std::vector<sock_filter> CreatingFailsFilter() {
  const uint32_t refuse = SECCOMP_RET_ERRNO | EMFILE, creating = O_CREAT | (__O_TMPFILE & ~O_DIRECTORY);
  auto flagsAt = [](int argument) {
    return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * static_cast<size_t>(argument));
  };
  return {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsAt(2)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, creating, 4, 5),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsAt(1)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, creating, 1, 2),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_creat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, refuse),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
}

// The real program (not dad in-process), under `limits`, with no descriptor
// of the test's open but the three standard ones.
DadResult RunRealDad(const std::vector<std::string>& args, const HostLimits& limits, const std::string& captures) {
  std::vector<std::string> words = {OMBRIX_DAD};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<sock_filter> filter = CreatingFailsFilter();
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  const std::string outPath = captures + "/out.txt", errPath = captures + "/err.txt";
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {  // only system calls from here on
    dup2(nothing, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 4096; ++fd) close(fd);
    const rlimit limit{limits.openFiles, limits.openFiles};
    if (limits.openFiles > 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    if (limits.creatingFails && (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                                 syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out);
  close(err);
  close(nothing);
  int status = -1;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, dadtest::ReadFile(outPath), dadtest::ReadFile(errPath)};
}

std::atomic<uint32_t> steppingClockNow{0};

// The percents the bar showed, each once, in the order drawn.
std::vector<int> PercentsDrawn(const std::string& bar) {
  std::vector<int> percents;
  for (size_t at = bar.find("] "); at != std::string::npos; at = bar.find("] ", at + 1)) {
    const int percent = std::atoi(bar.c_str() + at + 2);
    if (percents.empty() || percents.back() != percent) percents.push_back(percent);
  }
  return percents;
}

// Whether `text` is one line that begins with `begin` and ends with `end`.
bool OneLineBetween(const std::string& text, const std::string& begin, const std::string& end) {
  return text.size() >= begin.size() + end.size() && text.rfind(begin, 0) == 0 &&
         text.compare(text.size() - end.size(), end.size(), end) == 0 &&
         std::count(text.begin(), text.end(), '\n') == 1;
}

struct Outcome {
  DadResult extract, test;
  std::vector<std::pair<std::string, std::string>> files;
};

class DadWorkers : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp_.File(name); }

  void Write(std::vector<WriterEntry> entries) {
    ArchiveSpec spec = FullArchiveSpec();
    spec.entries = std::move(entries);
    layout_ = WriteArchive(spec, archive_);
  }

  Outcome Run(int jobs, const std::string& out) {
    fs::remove_all(out);
    Outcome outcome;
    const std::string j = std::to_string(jobs);
    outcome.extract = RunDad({"extract", archive_, "-p", kPassword, "-d", out, "-j", j});
    outcome.test = RunDad({"test", archive_, "-p", kPassword, "--json", "-j", j});
    outcome.files = TreeOf(out);
    return outcome;
  }

  // -j 1 and -j 4 into the same folder: every text must be the same.
  Outcome ExpectSameAsOneThread(const std::string& out, bool partNamesStored = false) {
    const Outcome one = Run(1, out);
    const Outcome four = Run(4, out);
    EXPECT_EQ(four.extract.status, one.extract.status);
    EXPECT_EQ(four.extract.err, one.extract.err);
    EXPECT_EQ(four.extract.out, one.extract.out);
    EXPECT_EQ(four.files, one.files);
    EXPECT_EQ(four.test.status, one.test.status);
    EXPECT_EQ(four.test.err, one.test.err);
    EXPECT_EQ(four.test.out, one.test.out);
    if (partNamesStored) return one;
    for (const auto& file : four.files) EXPECT_EQ(file.first.find(".ombrix-part"), std::string::npos) << file.first;
    return one;
  }

  TempFolder temp_;
  const std::string archive_ = Path("archive.exe");
  ArchiveLayout layout_;
};

TEST_F(DadWorkers, TroubledBodiesComeOutAsOnOneThread) {
  ASSERT_TRUE(IgzipInflater::Available()) << "the native build inflates with ISA-L (libisal-dev)";
  Write(TroubledBodies());
  const Outcome one = ExpectSameAsOneThread(Path("out"));
  // Each failure the body copy names, in both sizes.
  for (const char* reason : {"the data ends before its stated size", "(incorrect data check)",
                             "the data ends before the zlib check value", "the zlib data is invalid (",
                             "(incorrect header check)", "(invalid literal/lengths set)", "(invalid distances set)"}) {
    const std::string text = one.extract.err;
    const size_t first = text.find(reason);
    EXPECT_NE(first, std::string::npos) << reason << "\n" << text;
    EXPECT_NE(text.find(reason, first + 1), std::string::npos) << reason << "\n" << text;
  }
  for (const char* written : {"large/good.bin", "large/cut-at-its-size.bin", "large/16-KiB-window.bin",
                              "large/stored-blocks.bin", "small/good.bin"}) {
    EXPECT_TRUE(fs::exists(Path("out") + "/" + written)) << written;
  }
}

TEST_F(DadWorkers, NamesThatMeetComeOutAsOnOneThread) {
  Write(MeetingNames());
  const Outcome one = ExpectSameAsOneThread(Path("out"));
  EXPECT_NE(one.extract.err.find("clash\\x\\inner.txt: not written"), std::string::npos) << one.extract.err;
  EXPECT_NE(one.extract.err.find("clash2\\y: not written"), std::string::npos) << one.extract.err;
  EXPECT_EQ(dadtest::ReadFile(Path("out") + "/dup/same.txt"), "second");
}

// A stored file named like a part file: the files written after it are new,
// written under their own names, so it stays, and the workers must leave what
// the walk leaves.
TEST_F(DadWorkers, AStoredPartFileNameComesOutAsOnOneThread) {
  Write({File("C:\\p\\~.ombrix-part", "stored"), File("C:\\p\\after.txt", "after"),
         File("C:\\q\\b.ombrix-part", "stored too"), File("C:\\q\\b", "b")});
  ExpectSameAsOneThread(Path("out"), true);
  EXPECT_EQ(dadtest::ReadFile(Path("out") + "/p/~.ombrix-part"), "stored");
  EXPECT_EQ(dadtest::ReadFile(Path("out") + "/q/b.ombrix-part"), "stored too");
}

// Files and folders named alike, in cases aside, and like the part files
// of the walk and of the workers, at random: every path comes out as the
// walk leaves it.
TEST_F(DadWorkers, RandomNamesThatMeetComeOutAsOnOneThread) {
  const char* const parts[] = {"a",
                               "A",
                               "b",
                               "\xE9.txt",
                               "\xC9.TXT",
                               "a.ombrix-part",
                               "A.OMBRIX-PART",
                               "~.ombrix-part",
                               "~1.ombrix-part",
                               "~2.ombrix-part",
                               "x"};
  NoiseSource noise(2026);
  for (int round = 0; round < 20; ++round) {
    std::vector<WriterEntry> entries;
    for (int i = 0; i < 10; ++i) {
      std::string name = "C:\\d";
      for (uint32_t depth = 1 + noise.Below(3); depth > 0; --depth) name += std::string("\\") + parts[noise.Below(11)];
      entries.push_back(File(name, "entry " + std::to_string(i)));
    }
    Write(entries);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectSameAsOneThread(Path("out"), true);
  }
}

TEST_F(DadWorkers, AFailingEntryAmidAParallelRunIsReportedAndTheOthersAreWritten) {
  std::vector<WriterEntry> entries;
  for (int i = 0; i < 40; ++i) {
    const Bytes content = Mixed(30000 + 977 * static_cast<size_t>(i), static_cast<uint32_t>(i));
    entries.push_back(File("C:\\many\\f" + std::to_string(i) + ".txt", std::string(content.begin(), content.end())));
  }
  Write(entries);
  // Garbage over the middle entry's zlib data past its header.
  PatchFile(archive_, layout_.entries[20].bodyOffset + 4096, Bytes(64, 0x55));

  const DadResult result = RunDad({"extract", archive_, "-p", kPassword, "-d", Path("out"), "-q", "-j", "4"});

  EXPECT_EQ(result.status, kExitEntriesFailed);
  const std::string prefix = "dad: " + archive_ + ": C:\\many\\f20.txt: not written: the zlib data is invalid (";
  EXPECT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  std::vector<std::pair<std::string, std::string>> expected;
  for (int i = 0; i < 40; ++i) {
    if (i != 20)
      expected.emplace_back("many/f" + std::to_string(i) + ".txt",
                            std::string(entries[i].content.begin(), entries[i].content.end()));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TreeOf(Path("out")), expected);
}

// A disk that fills up during a pipelined body, alone or with damage before
// or after the point where it fills: the first failure in the order the body
// copy meets them is the one named. One entry: entries written at once share
// the free space, and which of them finds the disk full depends on timing.
TEST_F(DadWorkers, AFullDiskComesOutAsOnOneThread) {
  SmallFileSystem disk(Path("small"), 1 << 20);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  const Bytes content = Mixed(kLarge, 5);
  const Bytes stream = Zlib(content);
  const int32_t plain = static_cast<int32_t>(content.size());
  for (const Bytes& body :
       {stream, Flipped(stream, stream.size() / 50, 8), Flipped(stream, stream.size() * 9 / 10, 8)}) {
    Write({Body("C:\\large.bin", body, plain)});
    const Outcome one = ExpectSameAsOneThread(disk.Path() + "/out");
    EXPECT_NE(one.extract.err.find("large.bin: not written: "), std::string::npos) << one.extract.err;
  }
}

// The real dad where the system runs short of open files: a -j beyond what
// the descriptors allow is cut down, with a note, and gives what -j 1 gives;
// a file the system refuses for want of descriptors stops dad with its own
// error and the system's cause, never as a fault of the archive.
TEST_F(DadWorkers, ShortOfOpenFilesDadCutsItsWorkersOrStopsWithTheSystemsCause) {
  std::vector<WriterEntry> entries;
  for (int i = 0; i < 200; ++i) {
    const Bytes content = Mixed(2000 + 97 * static_cast<size_t>(i), static_cast<uint32_t>(i));
    entries.push_back(File("C:\\many\\f" + std::to_string(i) + ".txt", std::string(content.begin(), content.end())));
  }
  Write(entries);
  const Outcome one = Run(1, Path("one"));
  ASSERT_EQ(one.extract.status, kExitOk) << one.extract.err;
  ASSERT_EQ(one.files.size(), 200u);

  const std::string out = Path("out");
  const std::vector<std::string> extract = {"extract", archive_, "-p", kPassword, "-d", out, "-q"};
  const std::vector<std::string> test = {"test", archive_, "-p", kPassword, "--json"};
  auto with = [](std::vector<std::string> args, const char* jobs) {
    args.insert(args.end(), {"-j", jobs});
    return args;
  };
  const std::string refused = ".txt: Too many open files\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    HostLimits limits;
    int status;
    std::string errBegins, errEnds;  // the one line of the standard error
    const DadResult* sameAs;
  };
  // clang-format off
  const Case cases[] = {
      {"extract -j 64, 40 files open at most", with(extract, "64"), {40, false}, kExitOk,
       "dad: -j 64 is more than the open files allow; taking ", " workers\n", &one.extract},
      {"test -j 256, 20 files open at most", with(test, "256"), {20, false}, kExitOk,
       "dad: -j 256 is more than the open files allow; taking ", " workers\n", &one.test},
      {"extract -j 4, no file made", with(extract, "4"), {0, true}, kExitUsage,
       "dad: cannot create " + out + "/many/", refused, nullptr},
      {"extract -j 1, no file made", with(extract, "1"), {0, true}, kExitUsage,
       "dad: cannot create " + out + "/many/", refused, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    const DadResult result = RunRealDad(c.args, c.limits, temp_.Path());
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(OneLineBetween(result.err, c.errBegins, c.errEnds)) << result.err;
    EXPECT_EQ(dadtest::PartFilesUnder(out), std::vector<std::string>{});
    if (c.sameAs == &one.extract) {
      EXPECT_EQ(TreeOf(out), one.files);
    } else if (c.sameAs) {
      EXPECT_EQ(result.out, c.sameAs->out);
    }
  }
}

// The bar of one large pipelined entry moves with the body's progress on
// workers as on one thread, not once at its end. A clock that moves a tenth
// of a second each time it is read lets the bar draw at every report, so the
// count depends on the reports alone.
TEST_F(DadWorkers, OneLargeEntryMovesTheBarAsOftenAsOnOneThread) {
  struct SteppingClock {
    SteppingClock() {
      platform::OverrideClock([] { return steppingClockNow += 100; });
    }
    ~SteppingClock() { platform::OverrideClock(nullptr); }
  } clock;
  // Noise deflates to about its own size: some ninety of the igzip inflater's
  // chunks, each about a percent of the bar.
  WriterEntry big = File("C:\\big.bin", "");
  NoiseSource noise(3);
  for (int i = 0; i < 48 << 20; ++i) big.content.push_back(noise.Byte());
  big.zlibLevel = 1;
  Write({big});
  auto percents = [&](const char* jobs) {
    std::ostringstream out, err;
    Console console{out, err, true, nullptr, ""};
    fs::remove_all(Path("out"));
    EXPECT_EQ(dad::RunDad({"extract", archive_, "-p", kPassword, "-d", Path("out"), "-j", jobs}, console), kExitOk);
    return PercentsDrawn(err.str());
  };
  const size_t one = percents("1").size();
  EXPECT_GT(one, 20u);
  for (const char* jobs : {"2", "4"}) {
    const std::vector<int> drawn = percents(jobs);
    EXPECT_GE(drawn.size() * 2, one) << "-j " << jobs;
    EXPECT_GT(drawn.size(), 1u) << "-j " << jobs;
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end())) << "-j " << jobs;
  }
}

// Once the file takes no more, the body is read no further on any -j: the
// pipeline stops reading and inflating, and the body copy that names the
// failure stops where the disk filled. Counted by the bytes this process reads.
TEST_F(DadWorkers, AFullDiskStopsReadingTheBodyWhereItFills) {
  SmallFileSystem disk(Path("small"), 1 << 20);
  if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
  auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value && key != "rchar:") {
    }
    return value;
  };
  WriterEntry big = File("C:\\big.bin", "");
  NoiseSource noise(4);
  for (int i = 0; i < 32 << 20; ++i) big.content.push_back(noise.Byte());
  big.zlibLevel = 1;
  Write({big});
  for (const char* jobs : {"1", "4"}) {
    fs::remove_all(disk.Path() + "/out");
    const int64_t before = bytesRead();
    const DadResult result =
        RunDad({"extract", archive_, "-p", kPassword, "-d", disk.Path() + "/out", "-q", "-j", jobs});
    const int64_t read = bytesRead() - before;
    EXPECT_EQ(result.status, kExitEntriesFailed) << result.err;
    EXPECT_LT(read, int64_t{8} << 20) << "-j " << jobs;
  }
}

// The check beside the igzip inflater must take every stream zlib writes,
// however it arrives in pieces (a refusal costs the fast way), and refuse
// the crafted ones and any stream cut before its final block.
TEST(DeflateCheck, TakesWhatZlibWritesAndRefusesIncompleteCodes) {
  const Bytes content = Mixed(300 * 1000, 7);
  struct Written {
    int level, strategy, windowBits;
  };
  const Written ways[] = {{0, Z_DEFAULT_STRATEGY, 15},
                          {1, Z_DEFAULT_STRATEGY, 15},
                          {6, Z_DEFAULT_STRATEGY, 15},
                          {9, Z_DEFAULT_STRATEGY, 9},
                          {6, Z_FILTERED, 15},
                          {6, Z_HUFFMAN_ONLY, 15},
                          {6, Z_RLE, 15},
                          {6, Z_FIXED, 12}};
  auto walk = [](const Bytes& stream, size_t piece) {
    DeflateCheck check;
    bool fed = true;
    for (size_t at = 0; at < stream.size() && fed; at += piece) {
      fed = check.Feed(stream.data() + at, std::min(piece, stream.size() - at));
    }
    return fed && check.Finish();
  };
  for (const Written& way : ways) {
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, way.level, Z_DEFLATED, way.windowBits, 8, way.strategy), Z_OK);
    Bytes stream(deflateBound(&z, content.size()));
    z.next_in = const_cast<Bytef*>(content.data());
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    stream.resize(z.total_out);
    deflateEnd(&z);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{301}, size_t{65536}, stream.size()}) {
      EXPECT_TRUE(walk(stream, piece)) << "level " << way.level << ", strategy " << way.strategy << ", pieces of "
                                       << piece;
    }
    EXPECT_FALSE(walk(Cut(stream, stream.size() * 2 / 3), 4096)) << "level " << way.level << ", cut";
  }
  for (Incomplete which : {Incomplete::LiteralCode, Incomplete::DistanceCode}) {
    const Bytes crafted = WithIncompleteCode(content, which);
    EXPECT_FALSE(walk(crafted, 4096));
    EXPECT_FALSE(walk(crafted, crafted.size()));
  }
}

// Which entries wait for which, and which part file each is written through.
TEST(EntryPlans, OnlyEntriesThatMeetWaitForEachOther) {
  const std::string base = "Z:\\d\\";
  const std::string longFolder(230, 'f');
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::vector<size_t>> after;
    std::vector<std::string> parts;
  };
  // clang-format off
  const Case cases[] = {
      {"apart", {"C:\\s\\a.txt", "C:\\s\\b.txt", "C:\\t\\a.txt"}, {{}, {}, {}},
       {"Z:\\d\\s\\a.txt.ombrix-part", "Z:\\d\\s\\b.txt.ombrix-part", "Z:\\d\\t\\a.txt.ombrix-part"}},
      {"one file twice, cases aside", {"C:\\a.txt", "C:\\b.txt", "C:\\A.TXT"}, {{}, {}, {0}}, {}},
      {"a file, then a folder of that name", {"C:\\x", "C:\\x\\y.txt"}, {{}, {0}}, {}},
      {"a folder, then a file of that name", {"C:\\x\\y.txt", "C:\\z.txt", "C:\\x"}, {{}, {}, {0}}, {}},
      {"umlauts fold too", {"C:\\\xC4rger.txt", "C:\\\xE4rger.txt"}, {{}, {0}}, {}},
      {"a short-name alias waits for all before and all after for it",
       {"C:\\a.txt", "C:\\b.txt", "C:\\LONG~1.TXT", "C:\\c.txt"}, {{}, {}, {0, 1}, {2}}, {}},
      {"a refused name touches nothing", {"C:\\..\\evil.txt", "C:\\a.txt"}, {{}, {}},
       {"", "Z:\\d\\a.txt.ombrix-part"}},
      {"a stored part-file name: the walk's part files",
       {"C:\\~.ombrix-part", "C:\\b.txt", "C:\\c.txt"}, {{}, {0}, {0, 1}},
       {"Z:\\d\\~.ombrix-part", "Z:\\d\\~.ombrix-part", "Z:\\d\\~.ombrix-part"}},
      {"a folder named like a part file: the walk's part files",
       {"C:\\~1.ombrix-part\\z.txt", "C:\\b.txt"}, {{}, {0}},
       {"Z:\\d\\~1.ombrix-part\\~.ombrix-part", "Z:\\d\\~.ombrix-part"}},
      {"a folder where the walk's part file goes", {"C:\\a.ombrix-part\\z.txt", "C:\\s.txt", "C:\\a"},
       {{}, {}, {0}}, {"Z:\\d\\a.ombrix-part\\~.ombrix-part", "Z:\\d\\~.ombrix-part", "Z:\\d\\a.ombrix-part"}},
      {"a long path keeps the walk's part file", {"C:\\" + longFolder + "\\a.txt"}, {{}},
       {"Z:\\d\\" + longFolder + "\\~.ombrix-part"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<TEntryRecord> entries;
    for (const std::string& name : c.names) {
      entries.emplace_back();
      entries.back().Name = name;
    }
    const std::vector<EntryPlan> plans = PlanEntries(base, entries);
    ASSERT_EQ(plans.size(), c.names.size()) << c.what;
    for (size_t i = 0; i < plans.size(); ++i) {
      EXPECT_EQ(plans[i].after, c.after[i]) << c.what << ", entry " << i;
      if (!c.parts.empty()) {
        EXPECT_EQ(plans[i].part, c.parts[i]) << c.what << ", entry " << i;
      }
    }
  }
}

}  // namespace
}  // namespace dad
