// Archives made by the archive writer in a folder of their own, opened the way
// the program opens its own file, and what the extraction left on disk.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "archive/MainForm.h"
#include "dad/writer/ArchiveWriter.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/Noise.h"
#include "support/TempFolder.h"
#include "support/WriterEntry.h"

inline dad::WriterEntry StoredEntry(const std::string& name, const std::string& content) {
  dad::WriterEntry entry;
  entry.name = name;
  entry.content = BytesOf(content);
  return entry;
}

inline dad::WriterEntry CompressedEntry(const std::string& name, const std::string& content) {
  dad::WriterEntry entry = StoredEntry(name, content);
  entry.zlibLevel = 9;
  return entry;
}

class ExtractionTest : public testing::Test {
 protected:
  void SetUp() override { platform::headless::Reset(); }
  void TearDown() override { platform::headless::Reset(); }

  dad::ArchiveSpec Spec(std::vector<dad::WriterEntry> entries) {
    dad::ArchiveSpec spec;
    spec.stub = BytesOf("MZ stand-in for the extractor program");
    spec.password = "geheim";
    spec.entries = std::move(entries);
    return spec;
  }

  // Writes the archive and points the form at it: the stream, the tail
  // distance of the notice and the program's folder, as startup leaves them.
  dad::ArchiveLayout Open(TMainForm& form, const dad::ArchiveSpec& spec) {
    const std::string path = temp_->File("archive.exe");
    dad::ArchiveLayout layout = dad::WriteArchive(spec, path);
    form.ArchiveStream = std::make_unique<TFileStream>(path, TFileStream::Mode::OpenRead);
    form.ArchiveEnd = FindArchiveEnd(*form.ArchiveStream);
    form.Trailer.NoticeEnd = layout.noticeEnd;
    form.ExeFolder = temp_->Path() + "\\exe\\";
    return layout;
  }

  std::string Folder(const std::string& name) const { return temp_->Path() + "\\" + name; }

  // The content of a file the program named, or nothing when there is none.
  static std::optional<std::string> Content(const std::string& programPath) {
    std::ifstream file(platform::headless::HostPath(programPath), std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // Every file under the test's folder except the archive, relative, with "/".
  std::set<std::string> FilesWritten() const {
    std::set<std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(temp_->Path())) {
      if (!item.is_regular_file()) continue;
      const std::string relative = std::filesystem::relative(item.path(), temp_->Path()).generic_string();
      if (relative != "archive.exe") files.insert(relative);
    }
    return files;
  }

  // A new folder, for cases run one after another inside one test.
  void FreshFolder() { temp_ = std::make_unique<TempFolder>(); }

  std::unique_ptr<TempFolder> temp_ = std::make_unique<TempFolder>();
};
