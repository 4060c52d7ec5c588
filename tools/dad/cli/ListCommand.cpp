// dad list: every entry's name, size, stored size, compression and run mark.
#include "dad/cli/ListCommand.h"

#include <cstdio>
#include <ostream>

#include "archive/Format.h"
#include "dad/cli/ArchiveCodePage.h"
#include "dad/cli/ArchiveFile.h"
#include "dad/cli/Json.h"

namespace dad {

namespace {

// Only the low byte of RunAfterFlag counts; any nonzero value there marks the entry.
bool RunsAfter(const TEntryHeader& header) { return (header.RunAfterFlag & 0xFF) != 0; }

std::string ListJson(const ArchiveFile& archive) {
  JsonWriter json;
  json.BeginObject();
  json.Key("mode").String(archive.Facts().setup ? "setup" : "plain");
  json.Key("entries").BeginArray();
  for (const TEntryRecord& entry : archive.Entries()) {
    json.BeginObject();
    json.Key("name").String(FromArchiveText(entry.Name));
    json.Key("size").Number(entry.Header.PlainSize);
    json.Key("storedSize").Number(entry.Header.StoredSize);
    json.Key("encryptedSize").Number(entry.Header.EncryptedSize);
    json.Key("compressed").Bool(IsCompressed(entry.Header));
    json.Key("runAfter").Bool(RunsAfter(entry.Header));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text();
}

void PrintList(const ArchiveFile& archive, std::ostream& out) {
  char line[64];
  out << "      Size     Stored  Method   Run  Name\n";
  int64_t total = 0;
  for (const TEntryRecord& entry : archive.Entries()) {
    const TEntryHeader& header = entry.Header;
    // Sizes are right-aligned in 10 columns and the method and run mark left-aligned, so every
    // name starts in the same column.
    std::snprintf(line, sizeof line, "%10d %10d  %-7s  %-3s  ", header.PlainSize, header.StoredSize,
                  IsCompressed(header) ? "deflate" : "store", RunsAfter(header) ? "yes" : "");
    out << line << DisplayText(entry.Name) << "\n";
    total += header.PlainSize;
  }
  // The total is summed in 64 bits and printed with %lld under the Size column, followed by the
  // entry count.
  std::snprintf(line, sizeof line, "%10lld", static_cast<long long>(total));
  out << line << "                               " << archive.Entries().size() << " entries\n";
}

}  // namespace

int RunList(const Invocation& invocation, Console& console) {
  ArchiveFile archive;
  // Unlike info, list goes through OpenAndUnlock before it reads any entry.
  int status = OpenAndUnlock(invocation, console, archive);
  if (status != kExitOk) return status;
  // The JSON also gives each entry's encryptedSize, which the text table leaves out.
  if (invocation.json)
    console.out << ListJson(archive);
  else
    PrintList(archive, console.out);
  return kExitOk;
}

}  // namespace dad
