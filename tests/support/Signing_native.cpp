/*
 * Builds and alters signed Windows programs for tests: TinyProgram makes a minimal PE32 image,
 * Certificate, Sign, Verify, RemoveSignature and VerifyReport run openssl and osslsigncode through
 * the shell, and SecurityDirectoryOf finds data directory 4 so that WithForeignArchive and
 * HostileVariants can rewrite the signature table in a copy. The little-endian helpers read and
 * write in place and expect every offset they are given to lie inside the buffer.
 */
#include "support/Signing_native.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace signing {

namespace {

// Output is thrown away and the status decoded: the command's exit code when the shell exited, -1
// when it ended by a signal.
int Run(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The byte at `at` is the lowest, so the bytes 50 45 00 00 read 0x00004550.
uint32_t Le32(const dad::Bytes& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

void PutLe32(dad::Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The first section header, 40 bytes: SizeOfRawData at +16, PointerToRawData at +20.
size_t FirstSectionAt(const dad::Bytes& file) {
  // The word at 0x3C is the offset of the "PE\0\0" signature.
  const size_t pe = Le32(file, 0x3C);
  const size_t optionalSize = file[pe + 20] | file[pe + 21] << 8;
  // 24 is the 4-byte signature plus the 20-byte file header; for TinyProgram, 0x40 + 24 + 224
  // gives 0x118.
  return pe + 24 + optionalSize;
}

void PutLe16(dad::Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Headers fill 0..0x200 (SizeOfHeaders) and the one section's raw data fills 0x200..0x400,
// matching FileAlignment 0x200.
dad::Bytes TinyProgram() {
  dad::Bytes image(0x400, 0);
  image[0] = 'M';
  image[1] = 'Z';
  PutLe32(image, 0x3C, 0x40);
  PutLe32(image, 0x40, 0x00004550);  // "PE\0\0"
  PutLe16(image, 0x44, 0x14C);       // i386
  PutLe16(image, 0x46, 1);           // NumberOfSections
  PutLe16(image, 0x54, 224);         // SizeOfOptionalHeader
  PutLe16(image, 0x56, 0x102);       // executable, 32-bit
  // The optional header starts right after the signature and file header: 0x40 + 24.
  const size_t optional = 0x58;
  PutLe16(image, optional, 0x10B);
  PutLe32(image, optional + 28, 0x400000);  // ImageBase
  PutLe32(image, optional + 32, 0x1000);    // SectionAlignment
  PutLe32(image, optional + 36, 0x200);     // FileAlignment
  PutLe16(image, optional + 40, 4);         // OS version
  PutLe16(image, optional + 48, 4);         // subsystem version
  PutLe32(image, optional + 56, 0x2000);    // SizeOfImage
  PutLe32(image, optional + 60, 0x200);     // SizeOfHeaders
  PutLe16(image, optional + 68, 2);         // GUI
  PutLe32(image, optional + 92, 16);        // NumberOfRvaAndSizes
  // The section table follows the 224-byte optional header, at 0x138.
  const size_t section = optional + 224;
  const char name[] = ".text";
  // Only five characters are copied; the rest of the name field keeps the zeros the image was made
  // with.
  std::copy(name, name + 5, image.begin() + section);
  PutLe32(image, section + 8, 0x200);    // VirtualSize
  PutLe32(image, section + 12, 0x1000);  // VirtualAddress
  PutLe32(image, section + 16, 0x200);   // SizeOfRawData
  PutLe32(image, section + 20, 0x200);   // PointerToRawData
  PutLe32(image, section + 36, 0x60000020);
  return image;
}

Certificate::Certificate(const std::string& folder) : certPath(folder + "/cert.pem"), keyPath(folder + "/key.pem") {
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Ombrix Test Publisher'"
      " -addext extendedKeyUsage=codeSigning -keyout '" +
      keyPath + "' -out '" + certPath + "'";
  // Throws, so no Certificate exists whose files were not made.
  if (Run(command) != 0) throw std::runtime_error("openssl could not make a certificate");
}

int Sign(const Certificate& certificate, const std::string& in, const std::string& out) {
  return Run("osslsigncode sign -certs '" + certificate.certPath + "' -key '" + certificate.keyPath +
             "' -n 'Test package' -h sha256 -in '" + in + "' -out '" + out + "'");
}

int Verify(const Certificate& certificate, const std::string& path) {
  return Run("osslsigncode verify -CAfile '" + certificate.certPath + "' -in '" + path + "'");
}

int RemoveSignature(const std::string& in, const std::string& out) {
  return Run("osslsigncode remove-signature -in '" + in + "' -out '" + out + "'");
}

std::string VerifyReport(const std::string& path) {
  // Both stdout and stderr are read, and no CA file is passed; the exit status is dropped.
  std::FILE* pipe = popen(("osslsigncode verify -in '" + path + "' 2>&1").c_str(), "r");
  // An empty report when the command cannot be started.
  if (!pipe) return "";
  std::string report;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, n);
  pclose(pipe);
  return report;
}

SecurityDirectory SecurityDirectoryOf(const dad::Bytes& file) {
  const size_t optional = Le32(file, 0x3C) + 24;
  // Magic 0x20B marks a PE32+ image, whose data directories start 16 bytes later (112 instead of
  // 96).
  const bool plus = (file[optional] | file[optional + 1] << 8) == 0x20B;
  SecurityDirectory directory;
  // Each directory entry is 8 bytes, so entry 4 lies 32 bytes in; for a PE32 image built like
  // TinyProgram that is 0x58 + 96 + 32 = 0xD8.
  directory.entryAt = optional + (plus ? 112 : 96) + 4 * 8;
  directory.offset = Le32(file, directory.entryAt);
  directory.size = Le32(file, directory.entryAt + 4);
  return directory;
}

void SetSecurityDirectory(dad::Bytes& file, uint32_t offset, uint32_t size) {
  const size_t at = SecurityDirectoryOf(file).entryAt;
  PutLe32(file, at, offset);
  PutLe32(file, at + 4, size);
}

dad::Bytes WithForeignArchive(const dad::Bytes& signedFile, const dad::Bytes& foreign) {
  const SecurityDirectory directory = SecurityDirectoryOf(signedFile);
  // Zero bytes in front keep the record 8-aligned and let the foreign magic
  // end the file, where a reader from the end would look for it.
  dad::Bytes added((8 - foreign.size() % 8) % 8, 0);
  added.insert(added.end(), foreign.begin(), foreign.end());
  dad::Bytes file = signedFile;
  file.insert(file.end(), added.begin(), added.end());
  const uint32_t size = directory.size + static_cast<uint32_t>(added.size());
  // The first word of the record at the table's offset is its dwLength, grown by the same amount
  // as the directory's size.
  PutLe32(file, directory.offset, size);
  SetSecurityDirectory(file, directory.offset, size);
  return file;
}

std::vector<Variant> HostileVariants(const dad::Bytes& signedFile) {
  const SecurityDirectory directory = SecurityDirectoryOf(signedFile);
  // The original file size, used so that the changed offsets point at or past its end.
  const uint32_t size = static_cast<uint32_t>(signedFile.size());
  std::vector<Variant> variants;
  // Each variant starts from a fresh copy of the signed file, so the changes never add up.
  auto add = [&](const std::string& name, auto change) {
    dad::Bytes bytes = signedFile;
    change(bytes);
    variants.push_back({name, bytes});
  };
  // The table no longer ends the file: 8 zero bytes follow it.
  add("bytes_after_table", [](dad::Bytes& b) { b.insert(b.end(), 8, 0); });
  // The directory points 8 bytes past the end of the file.
  add("directory_past_end", [&](dad::Bytes& b) { SetSecurityDirectory(b, size + 8, directory.size); });
  // 0xFFFFFFF8 + (size + 8) is the file size again, modulo 2^32.
  add("offset_plus_size_wraps", [&](dad::Bytes& b) { SetSecurityDirectory(b, 0xFFFFFFF8u, size + 8); });
  add("table_unaligned", [&](dad::Bytes& b) {
    // Four bytes put before the table shift it; the directory follows it, so only its alignment
    // changes.
    b.insert(b.begin() + directory.offset, 4, 0);
    SetSecurityDirectory(b, directory.offset + 4, directory.size);
  });
  // The record's dwLength becomes zero.
  add("record_length_zero", [&](dad::Bytes& b) { PutLe32(b, directory.offset, 0); });
  // The record claims 8 bytes more than the whole table.
  add("record_length_past_table", [&](dad::Bytes& b) { PutLe32(b, directory.offset, directory.size + 8); });
  add("table_inside_section", [&](dad::Bytes& b) {
    const size_t section = FirstSectionAt(b);
    // SizeOfRawData is set so that the section's raw data ends 8 bytes into the table: with
    // PointerToRawData 0x200 and a table at 0x600, it becomes 0x408.
    PutLe32(b, section + 16, directory.offset + 8 - Le32(b, section + 20));
  });
  return variants;
}

dad::Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Empty when the file cannot be opened.
  return dad::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const dad::Bytes& bytes) {
  // Replaces any file at `path`.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace signing
