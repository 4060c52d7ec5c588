// Writes the seed corpora of the fuzz targets with the archive writer:
//   fuzz_seeds FOLDER   ->  FOLDER/<target> for every target of CMakeLists.txt
// The committed corpus (tests/fuzz/corpus) was made by it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/EntryKeys.h"
#include "crypto/CbcDecryptor.h"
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
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The walk's password and salt at the least cost, or at `passes` and `lanes`.
dad::HardenedSpec WalkKdf(uint32_t passes = fuzz::kWalkPasses, uint32_t lanes = fuzz::kWalkLanes) {
  dad::HardenedSpec kdf;
  kdf.memoryKiB = 8 * lanes;
  kdf.passes = passes;
  kdf.lanes = lanes;
  kdf.salt = fuzz::kWalkSalt;
  return kdf;
}

// The hardened form with the KDF record `kdf`, plain or setup.
void MakeHardened(dad::ArchiveSpec& spec, const dad::HardenedSpec& kdf = WalkKdf(), bool setup = false) {
  spec.hardened = kdf;
  spec.magic = dad::HardenedMagic(setup);
}

dad::Bytes Written(const dad::ArchiveSpec& spec, const fs::path& scratch, dad::ArchiveLayout* layout = nullptr) {
  const dad::ArchiveLayout written = dad::WriteArchive(spec, (scratch / "archive").string());
  if (layout != nullptr) *layout = written;
  return ReadHostFile((scratch / "archive").string());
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

  dad::ArchiveSpec hardened = full;
  MakeHardened(hardened);
  Save(folder / "hardened", Written(hardened, scratch));
}

// Signed packages and a hostile hand's changes to them (Signing_native.h),
// the signature removed (the signer's zero padding left), and no PE at all.
void ArchiveEndSeeds(const fs::path& folder, const fs::path& scratch) {
  dad::ArchiveSpec spec;
  spec.stub = signing::TinyProgram();
  spec.password = "geheim";
  spec.entries = {Entry("C:\\a.txt", BytesOf("abc"), false)};
  const signing::Certificate certificate(scratch.string());
  for (bool hardened : {false, true}) {
    if (hardened) MakeHardened(spec);
    const std::string name = hardened ? "hardened" : "plain";
    // osslsigncode writes no file that exists.
    const fs::path unsignedPath = scratch / ("unsigned_" + name), signedPath = scratch / ("signed_" + name);
    dad::WriteArchive(spec, unsignedPath.string());
    if (signing::Sign(certificate, unsignedPath.string(), signedPath.string()) != 0) {
      throw std::runtime_error("osslsigncode could not sign the seed");
    }
    const dad::Bytes signedFile = ReadHostFile(signedPath.string());
    Save(folder / ("signed_" + name), signedFile);
    if (hardened) continue;
    for (const signing::Variant& variant : signing::HostileVariants(signedFile))
      Save(folder / variant.name, variant.bytes);
    if (signing::RemoveSignature(signedPath.string(), (scratch / "removed").string()) != 0) {
      throw std::runtime_error("osslsigncode could not remove the seed's signature");
    }
    Save(folder / "signature_removed", ReadHostFile((scratch / "removed").string()));
  }
  spec.stub = BytesOf("MZ");
  Save(folder / "no_pe", Written(spec, scratch));
}

// Hardened archives of the walk's password: a match, each magic, the earlier
// check value, more passes and lanes, and the default cost (which the target
// cuts).
void KdfSeeds(const fs::path& folder, const fs::path& scratch) {
  dad::ArchiveSpec spec;
  spec.stub = BytesOf("MZ");
  spec.password = fuzz::kWalkPassword;
  spec.entries = {Entry("C:\\a.txt", BytesOf("abc"), false), Entry("C:\\b.txt", {}, false)};
  MakeHardened(spec);
  Save(folder / "plain", Written(spec, scratch));
  MakeHardened(spec, WalkKdf(), true);
  Save(folder / "setup", Written(spec, scratch));
  dad::HardenedSpec earlier = WalkKdf();
  earlier.earlierCheckValue = true;
  MakeHardened(spec, earlier);
  Save(folder / "earlier_check_value", Written(spec, scratch));
  MakeHardened(spec, WalkKdf(2, 3));
  Save(folder / "passes_lanes", Written(spec, scratch));
  dad::HardenedSpec defaultCost;
  defaultCost.salt = fuzz::kWalkSalt;
  MakeHardened(spec, defaultCost);
  spec.entries.clear();
  Save(folder / "default_cost_no_entries", Written(spec, scratch));
}

// An archive with the walk's trailer, cut in front of its password record.
dad::Bytes WalkSeed(const fs::path& scratch, std::vector<dad::WriterEntry> entries, bool hardened,
                    dad::ArchiveLayout* layout = nullptr) {
  dad::ArchiveSpec spec;
  spec.stub = BytesOf("MZ");
  spec.password = fuzz::kWalkPassword;
  spec.entries = std::move(entries);
  if (hardened) MakeHardened(spec);
  dad::ArchiveLayout written;
  dad::Bytes bytes = Written(spec, scratch, &written);
  std::vector<uint8_t> trailer = fuzz::WalkTrailer(hardened);
  const auto cut = bytes.begin() + written.digestOffset;
  if (hardened) {
    // The check value binds the EntryCount: the walk's trailer leaves it zero.
    const auto check = trailer.begin() + fuzz::kWalkCheckValueAt;
    std::copy(cut + fuzz::kWalkCheckValueAt, cut + fuzz::kWalkCheckValueAt + fuzz::kWalkCheckValueSize, check);
  }
  if (!std::equal(cut, bytes.end(), trailer.begin(), trailer.end())) {
    throw std::runtime_error("the writer's trailer differs from the walk's");
  }
  bytes.erase(cut, bytes.end());
  if (layout != nullptr) *layout = written;
  return bytes;
}

void WalkSeeds(const fs::path& folder, const fs::path& scratch) {
  Save(folder / "mixed", WalkSeed(scratch, MixedEntries(), false));
  Save(folder / "large_compressed",
       WalkSeed(scratch, {Entry("C:\\Daten\\gross.bin", NoiseVector(3000, 11), true)}, false));
  Save(folder / "no_entries", WalkSeed(scratch, {}, false));
}

// The names and bodies of a hardened walk seed decrypted in place, for the
// target's preparation that encrypts them again.
void Decrypt(dad::Bytes& bytes, const dad::ArchiveLayout& layout) {
  const TEntryKeys& keys = fuzz::HardenedWalkKeys();
  int32_t index = 0;
  for (const dad::EntryLayout& entry : layout.entries) {
    TCbcDecryptor name(keys.Cipher, EntryIv(keys, TCipherText::Name, index));
    name.Decrypt(&bytes[static_cast<size_t>(entry.nameOffset)], entry.nameLength / kAesBlockSize);
    TCbcDecryptor body(keys.Cipher, EntryIv(keys, TCipherText::Body, index));
    body.Decrypt(&bytes[static_cast<size_t>(entry.bodyOffset)], entry.encryptedSize / kAesBlockSize);
    ++index;
  }
}

// The first byte says what the target does to the rest (hardened_walk_fuzz.cpp):
// 0 nothing, 1 make the tags, 2 encrypt the plaintext and make the tags.
void HardenedWalkSeeds(const fs::path& folder, const fs::path& scratch) {
  const auto save = [&](const std::string& name, uint8_t preparation, const dad::Bytes& bytes) {
    dad::Bytes input{preparation};
    input.insert(input.end(), bytes.begin(), bytes.end());
    Save(folder / name, input);
  };
  dad::ArchiveLayout layout;
  const dad::Bytes mixed = WalkSeed(scratch, MixedEntries(), true, &layout);
  save("mixed", 0, mixed);
  save("mixed_tagged", 1, mixed);
  dad::Bytes plaintext = mixed;
  Decrypt(plaintext, layout);
  save("mixed_plaintext", 2, plaintext);
  save("large_compressed", 0, WalkSeed(scratch, {Entry("C:\\Daten\\gross.bin", NoiseVector(3000, 11), true)}, true));
  save("no_entries", 0, WalkSeed(scratch, {}, true));
}

// Command lines, each with a password file behind a zero byte.
void SwitchesSeeds(const fs::path& folder) {
  using namespace std::string_literals;
  const std::string lines[] = {
      "/S /D=C:\\Program Files\\Ziel  \0"s,
      "-s /P=geheim /NORUN \"/L=C:\\Log Datei.txt\"\0"s,
      "/S /PF=C:\\pw.txt\0\xEF\xBB\xBFgeheim\r\nzweite Zeile"s,
      "/S /P=a /PF=b /x \"\" /D=\0"s,
      "/? \"/D=C:\\mit \"Anf\xC3\xBChrung\0nur eine Zeile"s,
  };
  int index = 0;
  for (const std::string& line : lines) Save(folder / ("line" + std::to_string(index++)), BytesOf(line));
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
  ArchiveEndSeeds(folder / "archive_end", scratch);
  KdfSeeds(folder / "kdf", scratch);
  WalkSeeds(folder / "entry_walk", scratch);
  HardenedWalkSeeds(folder / "hardened_walk", scratch);
  SwitchesSeeds(folder / "switches");
  PasswordSeeds(folder / "password");
  InflateSeeds(folder / "inflate");
  fs::remove_all(scratch);
  return 0;
}
