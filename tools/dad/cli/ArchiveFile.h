// An archive opened for reading through the extractor's own code: the program
// file is set to the archive and its trailer read (ReadTrailer), as at the
// extractor's start. dad adds only what the extractor never needs: every tail
// distance is checked against the file, so that a damaged trailer is reported
// instead of read past.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/EntryTable.h"
#include "archive/Format.h"
#include "archive/MainForm.h"
#include "archive/PasswordCheck.h"
#include "crypto/PasswordPreparation.h"
#include "dad/cli/CommandLine.h"
#include "dad/host/Console.h"

namespace dad {

struct BlockFacts {
  int32_t compressedSize = 0;  // as stored in the block header
  int32_t plainSize = 0;
  int64_t inflatedSize = 0;  // what the extractor got out of it
  bool damaged = false;      // stored, but nothing could be taken from it
};

struct ArchiveFacts {
  int64_t archiveEnd = 0;            // where the trailer ends (a signature may follow)
  int64_t certificateTableSize = 0;  // 0: not signed
  bool setup = false;
  bool hardened = false;
  std::optional<TKdfRecord> kdf;  // hardened: the record as stored
  AppearanceRecord appearance;
  BlockFacts logo, info;
  std::optional<std::string> linkUrl, linkCaption, notice;  // CP1252
  TEntryTablePlace table;
};

class ArchiveFile {
 public:
  ArchiveFile();
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  // kExitOk, or the exit status after telling `err` why: the file cannot be
  // read (2), it carries no archive or its trailer or table is damaged (3).
  int Open(const std::string& hostPath, std::ostream& err);
  // The same for an archive held in `stream` (in memory: the fuzz targets),
  // called `name` in messages.
  int OpenStream(const std::string& name, std::unique_ptr<TStream> stream, std::ostream& err);
  // Checks the prepared password against the stored digest (hardened: derives
  // the keys and checks them) and reads every entry's header and name:
  // kExitOk, 3 (damaged table, a KDF record beyond the bounds, no memory for
  // the derivation) or 4 (wrong password).
  int Unlock(const std::string& password, std::ostream& err);

  TMainForm& Form() { return form_; }
  const ArchiveFacts& Facts() const { return facts_; }
  const std::vector<TEntryRecord>& Entries() const { return entries_; }
  TEntryKeys Keys() const { return EntryKeysOf(form_); }
  // "dad: ARCHIVE: " for messages about this archive.
  std::string Prefix() const { return "dad: " + hostPath_ + ": "; }

 private:
  int ReadFacts(std::ostream& err);
  std::string CheckTrailer();
  int CheckPassword(std::ostream& err);

  std::string hostPath_;
  TMainForm form_;
  ArchiveFacts facts_;
  std::vector<TEntryRecord> entries_;
};

// A stored text (CP1252) as UTF-8 for the terminal: control characters
// become '?', so that a hostile name cannot drive the terminal.
std::string DisplayText(const std::string& cp1252);

// Open, then the password (-p, --password-file or the terminal), then Unlock:
// what list, test and extract all begin with.
int OpenAndUnlock(const Invocation& invocation, Console& console, ArchiveFile& archive);

}  // namespace dad
