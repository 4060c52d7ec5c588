#include "archive/Entries.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archive/EntryTable.h"
#include "archive/FormControls.h"
#include "archive/Run.h"
#include "archive/Trailer.h"
#include "crypto/Aes.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

const char kMessageFileName[] = "12MSGevt.txt";
// Written beside the target and moved over it once complete, so that a failed
// write leaves neither a truncated file nor a destroyed older one. The part
// file is named after the target, or short when that is shorter, so that a
// target whose name or path is near the limit still has room for it.
const char kPartSuffix[] = ".ombrix-part";
const char kShortPartName[] = "~.ombrix-part";

const TAesBlock kZeroIv{};

std::string BaseFolder(const TMainForm& form) {
  if (!form.DestinationExists) return form.ExeFolder;
  std::string base = form.Destination;
  if (base.empty() || base.back() != '\\') base += '\\';
  return base;
}

std::string PartFilePath(const std::string& target) {
  const std::string named = target + kPartSuffix;
  const std::string shortName = target.substr(0, target.find_last_of("\\/") + 1) + kShortPartName;
  return shortName.size() < named.size() ? shortName : named;
}

// Streams the body into a file beside the target and moves it over the target
// once complete (see kPartSuffix).
bool WriteEntryFile(TMainForm& form, const TEntryHeader& header, const TKeyBlock& key, const std::string& path) {
  const std::string part = PartFilePath(path);
  bool complete;
  {
    TFileStream file(part, TFileStream::Mode::Create);
    complete = file.IsOpen() && CopyEntryBody(form, header, key, file) && file.Close();
  }
  if (complete && platform::MoveFileReplacing(part, path)) return true;
  platform::DeleteFile(part);
  return false;
}

// Writes one entry whose body is next in the archive. Returns the output path,
// or empty when the entry was not written. Whatever goes wrong here concerns
// this entry only.
std::string WriteEntry(TMainForm& form, const std::string& base, const TEntryHeader& header,
                       const std::string& name, const TKeyBlock& key, TKnownFolders& folders) {
  try {
    const std::string path = EntryOutputPath(base, name, folders);
    if (!path.empty() && WriteEntryFile(form, header, key, path)) return path;
  } catch (...) {
  }
  return "";
}

void NoteWrittenEntry(TMainForm& form, const TEntryHeader& header, const std::string& path) {
  if (platform::TextEqualIgnoreCase(FileNamePart(path), kMessageFileName)) form.MessageFilePath = path;
  if ((header.RunAfterFlag & 0xFF) != 0) form.RunAfterPath = path;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Windows drops trailing dots and blanks from a step, and takes a device name
// with any extension ("con.txt") or trailing blanks ("nul ") as the device.
bool IsDeviceName(const std::string& step) {
  std::string stem = step.substr(0, step.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (platform::TextEqualIgnoreCase(stem, device)) return true;
  }
  if (stem.size() != 4) return false;
  const std::string prefix = stem.substr(0, 3);
  const unsigned char digit = static_cast<unsigned char>(stem[3]);
  // CP1252 0xB9, 0xB2, 0xB3 are the superscript digits, devices too.
  const bool portDigit = (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
  return portDigit && (platform::TextEqualIgnoreCase(prefix, "COM") || platform::TextEqualIgnoreCase(prefix, "LPT"));
}

}  // namespace

std::string StoredStepProblem(const std::string& step) {
  if (step.empty()) return "it has an empty name";
  for (unsigned char c : step) {
    if (c < 0x20) return "Windows does not allow control characters in file names";
    if (std::strchr("<>:\"/\\|?*", c)) return std::string("Windows does not allow '") + char(c) + "' in file names";
  }
  // Windows drops the dots and blanks that end a step: ".. " is "..", "a.txt."
  // is "a.txt", so such a step would leave the folder or write another file.
  if (step.back() == '.' || step.back() == ' ') return "Windows drops a trailing dot or blank from file names";
  if (IsDeviceName(step)) return "'" + step + "' names a device on Windows";
  return "";
}

bool IsCompressed(const TEntryHeader& header) { return header.StoredSize != header.PlainSize; }

std::string DecryptName(TMainForm& form, TMemoryStream& source, const TKeyBlock& key) {
  source.SetPosition(0);
  TMemoryStream plain;
  form.ProgressTotal = static_cast<int32_t>(source.Size());
  DecryptStream(source, source.Size(), key, kZeroIv, plain, form.DecryptProgress);
  const std::vector<uint8_t>& bytes = plain.Bytes();
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

std::string StoredNameRemainder(const std::string& name) {
  const size_t folderLength = FolderPart(name.substr(0, 255)).size();
  if (folderLength >= 4) return name.substr(3);
  if (folderLength >= 1) return FileNamePart(name);
  return name;
}

bool SafeRelativePath(const std::string& relative) {
  if (relative.empty() || IsSeparator(relative.front()) || IsSeparator(relative.back())) return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    const std::string step = relative.substr(start, end - start);
    if (!StoredStepProblem(step).empty()) return false;
    start = end + 1;
  }
  return true;
}

std::string EntryOutputPath(const std::string& base, const std::string& name, TKnownFolders& known) {
  const std::string relative = StoredNameRemainder(name);
  // An empty base would put the files at the root of the current drive.
  if (base.empty() || !SafeRelativePath(relative)) return "";
  std::string path = base;
  if (path.back() != '\\') path += '\\';
  // Either slash separates; folders are made up to the last one.
  for (char c : relative) path += c == '/' ? '\\' : c;
  const std::string folder = FolderPart(path.substr(0, 255));
  if (known.insert(folder).second) CreateFolderTree(folder);
  return path;
}

int OverallPercent(int64_t done, int32_t tableLength) {
  const long double quotient = static_cast<long double>(done) / (2.0L * tableLength);
  return static_cast<int>(quotient * 100.0L);
}

void ExtractEntries(TMainForm& form) {
  form.AbortRequested = false;
  form.RunAfterPath.clear();
  form.MessageFilePath.clear();
  form.ExtractedFolder.clear();
  form.FailedEntries.clear();
  const TEntryTablePlace table = FindEntryTable(form);
  const std::string base = BaseFolder(form);
  TStream& archive = *form.ArchiveStream;
  TKnownFolders folders;
  int64_t done = 0;  // the overall progress count

  for (int32_t i = 0; i < table.EntryCount && !form.AbortRequested; ++i) {
    const TEntryHeader header = ReadEntryHeader(archive);
    const int32_t nameLength = ReadInt32(archive);
    CheckEntryLengths(table, archive.Position(), nameLength, header.EncryptedSize);
    done += header.EncryptedSize;
    TMemoryStream nameCipher;
    nameCipher.CopyFrom(archive, nameLength);
    const TKeyBlock key = MakeKeyBlock(form.Password);
    const std::string name = DecryptName(form, nameCipher, key);
    form.CurrentFileName = FileNamePart(name);

    const int64_t nextEntry = archive.Position() + header.EncryptedSize;
    const std::string path = WriteEntry(form, base, header, name, key, folders);
    archive.SetPosition(nextEntry);
    done += header.EncryptedSize;
    if (path.empty()) {
      form.FailedEntries.push_back(name);
    } else {
      NoteWrittenEntry(form, header, path);
    }
    SetBarPosition(form.ProgressBar, OverallPercent(done, table.Length));
  }
  form.ExtractedFolder = base;
}
