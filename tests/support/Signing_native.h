// Signed packages for tests: a throw-away code-signing certificate made with
// openssl, osslsigncode to sign, verify and unsign, and the changes a hostile
// hand makes to a signed file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dad/writer/ArchiveWriter.h"

namespace signing {

// The smallest Windows program osslsigncode signs: a PE32 image of 0x400
// bytes whose one section's raw data fills 0x200..0x400.
dad::Bytes TinyProgram();

// A self-signed certificate for code signing and its key, made in `folder`.
// Raises std::runtime_error when openssl fails.
struct Certificate {
  explicit Certificate(const std::string& folder);
  std::string certPath, keyPath;
};

// osslsigncode's exit status (0: done).
int Sign(const Certificate& certificate, const std::string& in, const std::string& out);
int Verify(const Certificate& certificate, const std::string& path);
int RemoveSignature(const std::string& in, const std::string& out);
// What osslsigncode verify says of the file, stdout and stderr: for an
// unsigned file it compares the header's PE CheckSum with its own sum.
std::string VerifyReport(const std::string& path);

// Data directory 4 of a PE file: where its entry lies and what it says.
struct SecurityDirectory {
  size_t entryAt = 0;
  uint32_t offset = 0, size = 0;
};
SecurityDirectory SecurityDirectoryOf(const dad::Bytes& file);
void SetSecurityDirectory(dad::Bytes& file, uint32_t offset, uint32_t size);

// A signed file whose one WIN_CERTIFICATE record also carries `foreign` at
// its end, dwLength and Size grown to match: the signature still verifies.
dad::Bytes WithForeignArchive(const dad::Bytes& signedFile, const dad::Bytes& foreign);

// A signed file changed so that it is no longer well formed, by name.
struct Variant {
  std::string name;
  dad::Bytes bytes;
};
std::vector<Variant> HostileVariants(const dad::Bytes& signedFile);

dad::Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const dad::Bytes& bytes);

}  // namespace signing
