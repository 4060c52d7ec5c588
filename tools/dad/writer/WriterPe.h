// What the writer does to a stub that is a Windows program (PE): it drops a
// signature the stub carries (a stale signature in the middle of a package
// makes the package's own signature fail), and it gives the package the
// header CheckSum of the whole file. Its own reading of the PE header, kept
// apart from the extractor's.
#pragma once

#include <cstdint>
#include <string>

#include "dad/writer/WriterFiles.h"

namespace dad {

struct StubHeader {
  int64_t checkSumOffset = -1;         // -1: the stub is no PE program
  int64_t securityEntryOffset = -1;    // data directory 4; -1: none
  int64_t certificateTableOffset = 0;  // 0: the stub is not signed
};

// Reads the stub's headers and rewinds it. Raises WriterError for a signed
// stub whose certificate table does not end the file.
StubHeader InspectStub(SourceReader& stub);

// The PE CheckSum of the host file, its CheckSum field taken as zero: the
// 16-bit one's-complement-style sum of its words plus its length.
uint32_t PeCheckSum(const std::string& path, int64_t checkSumOffset);

}  // namespace dad
