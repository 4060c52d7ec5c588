// dad pack: a copy of the stub followed by an archive of the given files.
// Every input is checked before anything is written, and the archive is
// written beside OUT and moved over it only when complete, so that a failure
// leaves nothing behind (and an older OUT untouched).
#include "dad/cli/PackCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "archive/Format.h"
#include "dad/cli/ArchiveCodePage.h"
#include "dad/cli/ArchiveFile.h"
#include "dad/host/Host.h"
#include "dad/host/HostFiles.h"
#include "dad/cli/Json.h"
#include "dad/cli/PackInputs.h"
#include "dad/cli/PasswordStrength.h"
#include "dad/pack/PlainInfoText.h"
#include "dad/cli/Password.h"
#include "dad/host/TerminalProgress.h"
#include "dad/pack/ThemeLogo.h"
#include "dad/pack/Themes.h"
#include "dad/parallel/Workers.h"
#include "dad/writer/ArchiveWriter.h"
#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/Text.h"

namespace dad {

namespace {

// An error that ends the command with `status`, before anything is written.
struct PackFailure {
  int status;
  std::string message;
};

Bytes ReadWholeFile(const std::string& path, const char* what) {
  std::ifstream file;
  if (FactsOfHostFile(path).kind == HostFileKind::File) file.open(std::filesystem::u8path(path), std::ios::binary);
  Bytes bytes;
  if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad()) throw PackFailure{kExitUsage, path + ": cannot read the " + what};
  return bytes;
}

bool StartsWith(const Bytes& bytes, const std::string& text) {
  return bytes.size() >= text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin(), [](char c, uint8_t b) { return uint8_t(c) == b; });
}

// Why the extractor's window would not draw `bytes` as its logo, or "": the
// stub's own decoder decides (platform/Bitmap.h), with or without the 14-byte
// file header.
std::string LogoProblem(const Bytes& bytes) {
  platform::Bitmap bitmap;
  if (bitmap.LoadFromBytes(bytes.data(), bytes.size())) return "";
  return "the extractor's window cannot draw this logo: it takes a BMP (with or without its file header) "
         "with an info, V4, V5 or core header, 1 to 32 bits a pixel, uncompressed, RLE or bit fields, "
         "at most 4096 x 4096 pixels, and all the pixels its header states";
}

std::string CheckedStub(const Invocation& invocation, const Console& console) {
  std::string stub = invocation.pack.stub.value_or(console.defaultStub);
  std::ifstream file(std::filesystem::u8path(stub), std::ios::binary);
  char magic[2] = {};
  if (!file || !file.read(magic, 2)) {
    throw PackFailure{kExitUsage,
                      stub + ": cannot read the stub" +
                          (invocation.pack.stub ? std::string() : " (give --stub FILE or set OMBRIX_STUB)")};
  }
  if (magic[0] != 'M' || magic[1] != 'Z') throw PackFailure{kExitUsage, stub + ": the stub is not a Windows program"};
  return stub;
}

std::vector<PackInput> CheckedInputs(const PackOptions& pack, Console& console, bool quiet) {
  PackInputs inputs = CollectPackInputs(pack.paths, pack.output);
  if (!inputs.error.empty()) throw PackFailure{kExitUsage, inputs.error};
  if (!quiet) {
    for (const std::string& warning : inputs.warnings) console.err << "dad: " << warning << "\n";
  }
  if (pack.messageFile) {
    ReadWholeFile(*pack.messageFile, "message file");
    inputs.files.insert(inputs.files.begin(), PackInput{kMessageFileName, *pack.messageFile});
  }
  std::string clash = FindClashingNames(inputs.files);
  if (!clash.empty()) throw PackFailure{kExitUsage, "the names " + clash + " would be the same file on Windows"};
  return inputs.files;
}

// The stored file --run names, given as stored (either slash).
size_t RunIndex(const std::string& runName, const std::vector<PackInput>& files) {
  std::string wanted = runName;
  for (char& c : wanted) {
    if (c == '/') c = '\\';
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (platform::TextEqualIgnoreCase(files[i].relativeName, wanted)) return i;
  }
  throw PackFailure{kExitUsage, "--run " + FromArchiveText(runName) + ": no stored file has that name"};
}

// The theme's colours, the --color settings over them, the language.
AppearanceRecord Appearance(const PackOptions& pack) {
  AppearanceRecord record = ThemeRecord(pack.theme ? *pack.theme : DefaultTheme());
  for (const ColorSetting& color : pack.colors) record.*color.member = color.value;
  if (pack.language) record.LanguageCode = *pack.language;
  return record;
}

// The format of an image the window cannot show, by its first bytes; "" for others.
std::string ImageFormatName(const Bytes& bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return "PNG";
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return "JPEG";
  return "";
}

Bytes CheckedLogo(const std::string& path) {
  Bytes logo = ReadWholeFile(path, "logo");
  const std::string format = ImageFormatName(logo);
  if (!format.empty()) {
    const std::string bmp = std::filesystem::u8path(path).replace_extension(".bmp").filename().u8string();
    throw PackFailure{kExitUsage, path + ": the logo is a " + format +
                                      " image, and the window shows BMP bitmaps only; convert it first, e.g. with "
                                      "ImageMagick: convert " +
                                      std::filesystem::u8path(path).filename().u8string() + " BMP3:" + bmp};
  }
  const std::string problem = LogoProblem(logo);
  if (!problem.empty()) throw PackFailure{kExitUsage, path + ": " + problem};
  return logo;
}

// RTF as given, or plain UTF-8 text turned into RTF.
Bytes CheckedInfo(const std::string& path) {
  Bytes info = ReadWholeFile(path, "info text");
  if (!IsPlainInfoText(path, info)) return info;
  std::string error;
  std::optional<std::string> rtf = PlainTextToRtf(std::string(info.begin(), info.end()), error);
  if (!rtf) throw PackFailure{kExitUsage, path + ": " + error};
  return Bytes(rtf->begin(), rtf->end());
}

// The tests that hold dad.exe's bytes to dad's fix the salt through this
// variable (32 hex digits); everywhere else the salt is random.
std::optional<Salt> FixedSaltForTests() {
  const std::optional<std::string> hex = EnvironmentText("OMBRIX_TEST_KDF_SALT");
  if (!hex || hex->size() != 2 * Salt().size()) return std::nullopt;
  Salt salt{};
  for (size_t i = 0; i < salt.size(); ++i) {
    const std::string pair = hex->substr(2 * i, 2);
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    salt[i] = static_cast<uint8_t>(std::stoi(pair, nullptr, 16));
  }
  return salt;
}

ArchiveSpec MakeSpec(const PackOptions& pack, const std::string& stub, const std::vector<PackInput>& files) {
  ArchiveSpec spec;
  spec.stubPath = stub;
  std::optional<size_t> run;
  if (pack.runName) run = RunIndex(*pack.runName, files);
  for (size_t i = 0; i < files.size(); ++i) {
    WriterEntry entry;
    entry.name = StoredName(files[i].relativeName);
    entry.sourcePath = files[i].hostPath;
    if (!pack.store) entry.zlibLevel = pack.level.value_or(kDefaultLevel);
    entry.storeUnlessSmaller = true;
    entry.runAfter = run == i;
    spec.entries.push_back(std::move(entry));
  }
  const AppearanceRecord appearance = Appearance(pack);
  if (pack.logoFile)
    spec.logo = CheckedLogo(*pack.logoFile);
  else if (!pack.noLogo)
    spec.logo = DrawThemeLogo(appearance);
  if (pack.infoFile) spec.info = CheckedInfo(*pack.infoFile);
  spec.linkUrl = pack.linkUrl;
  spec.linkCaption = pack.linkCaption;
  spec.notice = pack.notice;
  spec.appearance = AppearanceBytes(appearance);
  spec.magic = pack.setup ? kMagicSetup : kMagicPlain;
  if (pack.hardened) {
    HardenedSpec hardened;
    hardened.memoryKiB = static_cast<uint32_t>(pack.kdfMemoryMiB.value_or(kDefaultKdfMemoryMiB)) * 1024;
    hardened.passes = static_cast<uint32_t>(pack.kdfPasses.value_or(kDefaultKdfPasses));
    hardened.salt = FixedSaltForTests();
    spec.hardened = hardened;
    spec.magic = HardenedMagic(pack.setup);
  }
  return spec;
}

int64_t FileSizeOf(const std::string& path) { return FactsOfHostFile(path).size; }

// The writer reports nothing while it works: the bar follows the growing
// file instead, and names the input whose share of the stub and the inputs
// the written bytes have reached (exact when storing, an estimate otherwise).
ArchiveLayout WriteWithProgress(const ArchiveSpec& spec, const std::string& path, const std::vector<PackInput>& files,
                                Console& console) {
  std::vector<int64_t> ends;
  int64_t total = FileSizeOf(spec.stubPath);
  for (const PackInput& file : files) ends.push_back(total += FileSizeOf(file.hostPath));
  TerminalProgress bar(console, false, total);
  return WorkWhileWaiting(
      [&] { return WriteArchive(spec, path); },
      [&] {
        int64_t written = FileSizeOf(path);
        size_t at = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), written) - ends.begin());
        bar.Update(files.empty() ? "" : FromArchiveText(files[std::min(at, files.size() - 1)].relativeName),
                   std::min(written, total));
      },
      std::chrono::milliseconds(100));
}

// A fresh file beside `output`, to be moved over it when complete.
std::string CreatePartFile(const std::string& output) {
  std::string error;
  std::optional<std::string> part = CreateHostFileBeside(output, error);
  if (!part) throw PackFailure{kExitUsage, output + ": cannot create the archive: " + error};
  return *part;
}

void WriteArchiveFile(const ArchiveSpec& spec, const Invocation& invocation, Console& console,
                      const std::vector<PackInput>& files) {
  const std::string& output = invocation.pack.output;
  std::string part = CreatePartFile(output);
  ArchiveLayout layout;
  try {
    if (console.showProgress && !invocation.quiet && !invocation.json)
      layout = WriteWithProgress(spec, part, files, console);
    else
      layout = WriteArchive(spec, part);
  } catch (const WriterError& error) {
    RemoveHostFile(part);
    throw PackFailure{kExitUsage, output + ": " + error.what()};
  }
  const std::string error = ReplaceHostFile(part, output);
  if (!error.empty()) {
    RemoveHostFile(part);
    throw PackFailure{kExitUsage, output + ": cannot write the archive: " + error};
  }
  if (layout.stubSignatureRemoved) {
    console.err << "dad: note: the stub was signed; its signature is left out (sign the package instead)\n";
  }
}

// The password to pack with: generated (and shown once) or obtained as for
// every command, warned about when it is weak.
std::string PackPassword(const Invocation& invocation, Console& console, bool& generated) {
  generated = invocation.pack.generatePassword;
  if (generated) {
    if (invocation.password || invocation.passwordFile) {
      throw PackFailure{kExitUsage, "--generate-password and -p or --password-file exclude each other"};
    }
    std::optional<std::string> password = GeneratePassword();
    if (!password) throw PackFailure{kExitUsage, "the system gives no random bytes for a password"};
    return *password;
  }
  std::string error;
  std::optional<std::string> password =
      ObtainPassword(invocation.password, invocation.passwordFile, console, true, error);
  if (!password) throw PackFailure{kExitUsage, error};
  const std::string warning = WeakPasswordWarning(*password, invocation.pack.hardened);
  if (!warning.empty()) console.err << "dad: warning: " << warning << "\n";
  return *password;
}

std::string PackJson(const Invocation& invocation, size_t files, const std::optional<std::string>& password) {
  JsonWriter json;
  json.BeginObject();
  json.Key("archive").String(invocation.pack.output);
  json.Key("files").Number(static_cast<int64_t>(files));
  json.Key("bytes").Number(FileSizeOf(invocation.pack.output));
  if (password) json.Key("password").String(*password);
  json.EndObject();
  return json.Text();
}

}  // namespace

int RunPack(const Invocation& invocation, Console& console) {
  const PackOptions& pack = invocation.pack;
  try {
    std::string stub = CheckedStub(invocation, console);
    std::vector<PackInput> files = CheckedInputs(pack, console, invocation.quiet);
    ArchiveSpec spec = MakeSpec(pack, stub, files);
    bool generated = false;
    spec.password = PackPassword(invocation, console, generated);
    WriteArchiveFile(spec, invocation, console, files);
    // A generated password is never escaped: its text is the password.
    const std::optional<std::string> shown = generated ? std::optional<std::string>(spec.password) : std::nullopt;
    if (invocation.json) {
      console.out << PackJson(invocation, files.size(), shown);
    } else if (shown) {
      console.err << "dad: the generated password, shown this once: " << *shown << "\n";
    }
    if (!invocation.quiet && !invocation.json) {
      console.out << "Packed " << files.size() << (files.size() == 1 ? " file" : " files") << " into " << pack.output
                  << " (" << FileSizeOf(pack.output) << " bytes)\n";
    }
    return kExitOk;
  } catch (const PackFailure& failure) {
    console.err << "dad: " << failure.message << "\n";
    return failure.status;
  }
}

}  // namespace dad
