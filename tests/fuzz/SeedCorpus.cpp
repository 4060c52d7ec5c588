// Writes the seed corpora of the fuzz targets with the archive writer:
//   fuzz_seeds FOLDER   ->  FOLDER/trailer, entry_walk, password, inflate
// The committed corpus (tests/fuzz/corpus) was made by it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dad/writer/ArchiveWriter.h"
#include "dad/writer/WriterCodecs.h"
#include "fuzz/EntryWalkInput.h"
#include "support/Noise.h"
#include "support/Signing_native.h"
#include "support/WriterEntry.h"

namespace fs = std::filesystem;

namespace {

// One of each kind: compressed, stored, empty, the message file, the marked file.
std::vector<dad::WriterEntry> MixedEntries() {
  return {Entry("C:\\Docs\\Report\\liesmich.txt", BytesOf(std::string(300, 'a') + "Ende"), true),
          Entry("C:\\bild.bmp", NoiseVector(40, 7), false), Entry("C:\\Docs\\leer.txt", {}, false),
          Entry("C:\\12MSGevt.txt", BytesOf("Hallo"), true), Entry("C:\\Setup\\start.exe", BytesOf("MZ"), false, true)};
}

dad::Bytes ReadHostFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return dad::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Save(const fs::path& path, const dad::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

void TrailerSeeds(const fs::path& folder, const fs::path& scratch) {
  dad::ArchiveSpec full;
  full.stub = BytesOf("MZ");
  full.password = "geheim";
  full.logo = NoiseVector(64, 3);
  full.info = BytesOf("{\\rtf1\\ansi Gr\\'fc\\'dfe}");
  full.notice = "Wirklich auspacken?";
  full.linkCaption = "Zur Homepage";
  full.linkUrl = "http://example.org/";
  full.entries = {Entry("C:\\a.txt", BytesOf("abc"), true)};
  dad::WriteArchive(full, (scratch / "full").string());
  Save(folder / "full", ReadHostFile((scratch / "full").string()));

  // Signed with osslsigncode: the archive ends in front of the certificate table.
  dad::ArchiveSpec signedSpec = full;
  signedSpec.stub = signing::TinyProgram();
  dad::WriteArchive(signedSpec, (scratch / "unsigned").string());
  const signing::Certificate certificate(scratch.string());
  if (signing::Sign(certificate, (scratch / "unsigned").string(), (scratch / "signed").string()) != 0) {
    throw std::runtime_error("osslsigncode could not sign the seed");
  }
  Save(folder / "signed", ReadHostFile((scratch / "signed").string()));

  dad::ArchiveSpec bare;
  bare.password = "geheim";
  bare.magic = dad::kMagicSetup;
  dad::WriteArchive(bare, (scratch / "bare").string());
  Save(folder / "bare_setup", ReadHostFile((scratch / "bare").string()));
}

// An archive with the walk's trailer, cut in front of its digest.
void WalkSeed(const fs::path& path, const fs::path& scratch, std::vector<dad::WriterEntry> entries) {
  dad::ArchiveSpec spec;
  spec.stub = BytesOf("MZ");
  spec.password = fuzz::kWalkPassword;
  spec.entries = std::move(entries);
  const dad::ArchiveLayout layout = dad::WriteArchive(spec, (scratch / "walk").string());
  dad::Bytes bytes = ReadHostFile((scratch / "walk").string());
  const std::vector<uint8_t> trailer = fuzz::WalkTrailer();
  const auto cut = bytes.begin() + layout.digestOffset;
  if (!std::equal(cut, bytes.end(), trailer.begin(), trailer.end())) {
    throw std::runtime_error("the writer's trailer differs from the walk's");
  }
  bytes.erase(cut, bytes.end());
  Save(path, bytes);
}

void WalkSeeds(const fs::path& folder, const fs::path& scratch) {
  WalkSeed(folder / "mixed", scratch, MixedEntries());
  WalkSeed(folder / "large_compressed", scratch, {Entry("C:\\Daten\\gross.bin", NoiseVector(3000, 11), true)});
  WalkSeed(folder / "no_entries", scratch, {});
}

void PasswordSeeds(const fs::path& folder) {
  const char* texts[] = {"geheim", "$$", "$41$62c", "x$00y", "$$$", "a$4", "$g1", "$4$", "\xE4\xF6\xFC$24"};
  int index = 0;
  for (const char* text : texts) Save(folder / ("text" + std::to_string(index++)), BytesOf(text));
}

void InflateSeeds(const fs::path& folder) {
  const dad::Bytes seedBytes = {0x12, 0x34, 0x56, 0x78};
  auto save = [&](const std::string& name, const dad::Bytes& zlib) {
    dad::Bytes input = seedBytes;
    input.insert(input.end(), zlib.begin(), zlib.end());
    Save(folder / name, input);
  };
  save("text", dad::Compress(BytesOf(std::string(2000, 'x') + "Ende"), 9));
  save("noise", dad::Compress(NoiseVector(5000, 5), 1));
  save("stored_level0", dad::Compress(BytesOf("nicht gepackt"), 0));
  save("empty", dad::Compress({}, 9));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path scratch = folder / ".scratch";
  fs::create_directories(scratch);
  TrailerSeeds(folder / "trailer", scratch);
  WalkSeeds(folder / "entry_walk", scratch);
  PasswordSeeds(folder / "password");
  InflateSeeds(folder / "inflate");
  fs::remove_all(scratch);
  return 0;
}
