// The entry walk on any table behind a trailer that passes the password check
// (EntryWalkInput.h). Promises checked beside "no crash":
// - only Exception leaves the walk, and it leaves the walk exactly when it
//   leaves dad's reading of the same table (ReadEntryRecords);
// - nothing is written outside the destination, and no temporary file is left;
// - every entry that dad test finds bad is one the walk reports not written.
#include <algorithm>
#include <filesystem>

#include "archive/Entries.h"
#include "archive/EntryTable.h"
#include "archive/PasswordCheck.h"
#include "archive/StoredNames.h"
#include "archive/Trailer.h"
#include "fuzz/EntryWalkInput.h"
#include "fuzz/FuzzSupport.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"

namespace fs = std::filesystem;

namespace {

const std::string& ArchivePath() {
  static const std::string path = fuzz::ScratchFolder() + "/archive.exe";
  return path;
}

const std::string& DestinationPath() {
  static const std::string path = fuzz::ScratchFolder() + "/dest";
  return path;
}

// The form as startup and the run's first steps leave it.
void OpenForWalk(TMainForm& form) {
  platform::OverrideProgramFilePath(platform::headless::WindowsPath(ArchivePath()));
  OpenArchive(form);
  fuzz::Require(CheckTrailerMagic(form), "the fixed trailer has its magic");
  TAppearanceBytes record{};
  ReadAppearanceRecord(form, record);
  ReadLogoBlock(form);
  ReadInfoBlock(form);
  ReadLinkUrl(form);
  ReadLinkCaption(form);
  ReadNotice(form);
  form.Password = fuzz::kWalkPassword;
  HashPassword(form, form.Password);
  fuzz::Require(CheckPasswordDigest(form), "the fixed trailer holds the password's digest");
  form.Destination = platform::headless::WindowsPath(DestinationPath());
  form.DestinationExists = true;
  form.ExeFolder = platform::headless::WindowsPath(fuzz::ScratchFolder() + "/exe") + "\\";
}

bool Walk(TMainForm& form) {
  try {
    ExtractEntries(form);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The names of the entries dad test finds bad; nothing when the table is refused.
std::optional<std::vector<std::string>> BadEntriesByTest(TMainForm& form) {
  try {
    const TEntryTablePlace table = FindEntryTable(form);
    const TEntryKeys keys = EntryKeysOf(form);
    std::vector<std::string> bad;
    TMemoryStream content;
    for (const TEntryRecord& entry : ReadEntryRecords(form, table, keys)) {
      if (!SafeRelativePath(StoredNameRemainder(entry.Name)) || !ReadEntryContent(form, entry, keys, content)) {
        bad.push_back(entry.Name);
      }
    }
    return bad;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

void CheckFolderAfterWalk() {
  for (const auto& item : fs::recursive_directory_iterator(fuzz::ScratchFolder())) {
    const fs::path& path = item.path();
    fuzz::Require(path.extension() != ".ombrix-part", "no temporary file is left");
    if (path == ArchivePath() || path == DestinationPath()) continue;
    const std::string text = path.string();
    fuzz::Require(text.compare(0, DestinationPath().size() + 1, DestinationPath() + "/") == 0,
                  "nothing is written outside the destination");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> trailer = fuzz::WalkTrailer();
  std::vector<uint8_t> file(data, data + size);
  file.insert(file.end(), trailer.begin(), trailer.end());
  fuzz::WriteHostFile(ArchivePath(), file.data(), file.size());
  fuzz::EmptyFolder(DestinationPath());

  TMainForm form;
  OpenForWalk(form);
  const bool walked = Walk(form);
  CheckFolderAfterWalk();
  const std::optional<std::vector<std::string>> bad = BadEntriesByTest(form);
  fuzz::Require(walked == bad.has_value(), "the walk and dad test refuse the same tables");
  if (!walked) return 0;
  for (const std::string& name : *bad) {
    const auto reported = [&name](const TFailedEntry& failed) { return failed.Name == name; };
    fuzz::Require(std::find_if(form.FailedEntries.begin(), form.FailedEntries.end(), reported) != form.FailedEntries.end(),
                  "an entry dad test finds bad is reported not written");
  }
  return 0;
}
