/*
 * Opens an archive through the extractor's reading code and gathers the facts dad reports about
 * it. Open or OpenStream reads the trailer into form_ and copies its facts. CheckTrailer then
 * tests every stored end against the file before the KDF record and the entry table are read.
 * Unlock follows: it stores the password in form_, checks it, and reads the entry records with the
 * keys. Each step returns an exit status and writes its reason to the given stream.
 */
#include "dad/cli/ArchiveFile.h"

#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "base/Exception.h"
#include "dad/cli/ArchiveCodePage.h"
#include "dad/host/HostFiles.h"
#include "dad/cli/Password.h"

namespace dad {

namespace {

// The header's words and what the reader made of the block.
BlockFacts FactsOfBlock(const TBlockHeader& header, const std::vector<uint8_t>& inflated) {
  BlockFacts block;
  block.plainSize = header.PlainSize;
  block.compressedSize = header.CompressedSize;
  block.inflatedSize = static_cast<int64_t>(inflated.size());
  // A block is damaged when its header claims bytes but nothing came out. For example, plain 100
  // and compressed 40 with nothing inflated is damaged, while both sizes zero means there is no
  // block at all.
  block.damaged = block.inflatedSize == 0 && (block.plainSize != 0 || block.compressedSize != 0);
  return block;
}

// Why a signed file is no package, for "not an archive: ...".
const char* FaultText(TArchiveEndFault fault) {
  switch (fault) {
    case TArchiveEndFault::SectionsOutsideFile: return "its section table does not lie inside the file";
    case TArchiveEndFault::TableTooSmall: return "its certificate table is smaller than one record";
    case TArchiveEndFault::TableUnaligned: return "its certificate table does not start at a multiple of 8";
    case TArchiveEndFault::TableInsideImage:
      return "its certificate table starts inside the program's headers or sections";
    case TArchiveEndFault::TableNotAtEnd: return "its certificate table does not end where the file ends";
    case TArchiveEndFault::RecordDamaged: return "a record of its certificate table is damaged";
    case TArchiveEndFault::NoArchiveBeforeTable: return "no archive trailer in front of its certificate table";
    case TArchiveEndFault::None: break;
  }
  return "";
}

}  // namespace

// The extractor's code reaches the archive through FormRef, so FormRef is pointed at this form.
ArchiveFile::ArchiveFile() { FormRef = &form_; }

ArchiveFile::~ArchiveFile() {
  // Cleared only while it still points here, so an ArchiveFile made later keeps its own.
  if (FormRef == &form_) FormRef = nullptr;
}

int ArchiveFile::Open(const std::string& hostPath, std::ostream& err) {
  hostPath_ = hostPath;
  // The host check comes first because it gives a specific reason; a failure of the extractor's
  // opener carries none.
  std::string problem = HostReadProblem(hostPath);
  if (!problem.empty()) {
    err << Prefix() << "cannot read the file: " << problem << "\n";
    return kExitUsage;
  }
  if (!OpenArchiveAt(form_, SystemPath(hostPath))) {
    err << Prefix() << "cannot read the file\n";
    return kExitUsage;
  }
  return ReadFacts(err);
}

int ArchiveFile::OpenStream(const std::string& name, std::unique_ptr<TStream> stream, std::ostream& err) {
  hostPath_ = name;
  OpenArchiveStream(form_, std::move(stream));
  return ReadFacts(err);
}

int ArchiveFile::ReadFacts(std::ostream& err) {
  switch (ReadTrailer(form_)) {
    case TTrailerFault::CertificateTable:
      err << Prefix() << "not an archive (" << FaultText(form_.ArchiveEnd.Fault) << ")\n";
      return kExitNotArchive;
    case TTrailerFault::NoMagic:
      err << Prefix() << "not an archive (no archive trailer at its end)\n";
      return kExitNotArchive;
    case TTrailerFault::None: break;
  }
  const TTrailer& trailer = form_.Trailer;
  facts_.archiveEnd = form_.ArchiveEnd.End;
  facts_.certificateTableSize = form_.ArchiveEnd.CertificateTableSize;
  facts_.setup = trailer.SetupMode;
  facts_.hardened = trailer.Hardened;
  facts_.appearance = ParseAppearance(trailer.Appearance);
  facts_.logo = FactsOfBlock(trailer.LogoHeader, trailer.Logo);
  facts_.info = FactsOfBlock(trailer.InfoHeader, trailer.Info);
  facts_.linkUrl = trailer.LinkUrl;
  facts_.linkCaption = trailer.LinkCaption;
  facts_.notice = trailer.Notice;
  // The facts are copied before CheckTrailer runs, which may add the KDF record and the entry
  // table's place to them.
  std::string damage = CheckTrailer();
  if (!damage.empty()) {
    err << Prefix() << "damaged archive: " << damage << "\n";
    return kExitNotArchive;
  }
  return kExitOk;
}

// Each item must lie after the one behind it and inside the file; lengths are
// never negative. The readers add the stored words as 32-bit sums, so a huge
// word shows up here as an item out of order.
std::string ArchiveFile::CheckTrailer() {
  const int64_t size = facts_.archiveEnd;
  struct Step {
    const char* item;
    int64_t end, previousEnd, fixed;
  };
  const Step steps[] = {
      {"the logo block", form_.Trailer.LogoEnd, kAppearanceTail, kBlockHeaderSize},
      {"the info block", form_.Trailer.InfoEnd, form_.Trailer.LogoEnd, kBlockHeaderSize},
      {"the link URL", form_.Trailer.UrlEnd, form_.Trailer.InfoEnd, kWordSize},
      {"the link caption", form_.Trailer.CaptionEnd, form_.Trailer.UrlEnd, kWordSize},
      {"the notice", form_.Trailer.NoticeEnd, form_.Trailer.CaptionEnd, kWordSize},
  };
  for (const Step& step : steps) {
    // Each end must leave room for the item's fixed part after the previous end. For the link URL,
    // a UrlEnd less than one word past InfoEnd fails, as does any end beyond archiveEnd.
    if (step.end < step.previousEnd + step.fixed || step.end > size) {
      return std::string(step.item) + " does not lie inside the file";
    }
  }
  // The tail after the notice, whose reach TableLengthTail computes, must also end inside the
  // file. The message names the KDF record or the password digest according to the hardened flag.
  if (TableLengthTail(form_.Trailer.NoticeEnd, form_.Trailer.Hardened) > size) {
    return form_.Trailer.Hardened ? "the KDF record does not lie inside the file"
                                  : "the password digest does not lie inside the file";
  }
  // Read only now, after its place has been checked.
  if (form_.Trailer.Hardened) facts_.kdf = ReadKdfRecord(form_);
  try {
    facts_.table = FindEntryTable(form_);
  } catch (const Exception&) {
    return "the entry table does not lie inside the file";
  }
  return "";
}

// Why the password check did not let the password through, and the status.
int ArchiveFile::CheckPassword(std::ostream& err) {
  switch (UnlockArchive(form_)) {
    case TKeyVerdict::Match: return kExitOk;
    case TKeyVerdict::Mismatch: err << Prefix() << "wrong password\n"; return kExitWrongPassword;
    case TKeyVerdict::Refused:
      err << Prefix() << "damaged archive: the KDF record's parameters are beyond the bounds\n";
      return kExitNotArchive;
    case TKeyVerdict::OutOfMemory:
    // Stopped gets the same out-of-memory message as OutOfMemory.
    case TKeyVerdict::Stopped: break;
  }
  err << Prefix() << "not enough memory to derive the key\n";
  return kExitNotArchive;
}

int ArchiveFile::Unlock(const std::string& password, std::ostream& err) {
  // UnlockArchive reads the password from the form, so it is set first.
  form_.Password = password;
  const int status = CheckPassword(err);
  if (status != kExitOk) return status;
  try {
    // Any std::exception raised while reading the records, not only Exception, is reported as a
    // damaged table.
    entries_ = ReadEntryRecords(form_, facts_.table, Keys());
  } catch (const std::exception& error) {
    err << Prefix() << "damaged entry table (" << error.what() << ")\n";
    return kExitNotArchive;
  }
  return kExitOk;
}

std::string DisplayText(const std::string& cp1252) {
  std::string text = cp1252;
  for (char& c : text) {
    // Bytes below 0x20, and 0x7F, become '?' before conversion, so a 0x1B byte in a name prints as
    // '?'. Bytes from 0x80 up go on to the code page conversion.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return FromArchiveText(text);
}

int OpenAndUnlock(const Invocation& invocation, Console& console, ArchiveFile& archive) {
  // The archive is opened before the password is sought, so an unreadable or foreign file fails
  // without a prompt.
  int status = archive.Open(invocation.archive, console.err);
  if (status != kExitOk) return status;
  std::string error;
  std::optional<std::string> password =
      ObtainPassword(invocation.password, invocation.passwordFile, console, false, error);
  if (!password) {
    console.err << "dad: " << error << "\n";
    // Password errors are usage errors and carry only the 'dad: ' prefix, not the archive's.
    return kExitUsage;
  }
  return archive.Unlock(*password, console.err);
}

}  // namespace dad
