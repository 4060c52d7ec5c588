// What the fuzz targets share: a scratch folder of the process for the files a
// target must write (the archive is read through the file services, as the
// program reads its own file), and a check that ends the run when a property
// the system promises does not hold, so that the fuzzer reports the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// A folder of this process, made on first use and removed at exit. Host path.
const std::string& ScratchFolder();
// Creates or replaces the host file with the bytes.
void WriteHostFile(const std::string& hostPath, const uint8_t* data, size_t size);
// Removes the folder with everything in it, then makes it again, empty.
void EmptyFolder(const std::string& hostPath);

// Prints the broken promise and aborts.
void Require(bool holds, const char* promise);

}  // namespace fuzz
