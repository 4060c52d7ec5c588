// The file services' contract, the same under both backends: natively it
// checks the headless mapping, cross-built under wine64 the Win32 calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/Files.h"
#ifndef _WIN32
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#endif

using namespace platform;

namespace {

std::filesystem::path OnHost(const std::string& windowsPath) {
#ifdef _WIN32
  return windowsPath;
#else
  return headless::HostPath(windowsPath);
#endif
}

void RemoveTree(const std::string& windowsPath) {
  std::error_code ignored;
  std::filesystem::remove_all(OnHost(windowsPath), ignored);
}

// Without write bits: the read-only attribute under Windows (and Wine).
void SetReadOnly(const std::string& windowsPath, bool readOnly) {
  using std::filesystem::perms;
  std::filesystem::permissions(OnHost(windowsPath), perms::owner_write | perms::group_write | perms::others_write,
                               readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

// A fresh folder inside TempFolder(), given as a Windows path ending in "\".
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempFolder() + "ombrix_files_" + std::to_string(std::random_device{}()) + "\\";
    ASSERT_TRUE(CreateFolder(folder_));
  }
  void TearDown() override { RemoveTree(folder_); }

  std::string Path(const std::string& name) const { return folder_ + name; }

  void WriteText(const std::string& name, const std::string& text) {
    FileHandle file = CreateFileForWriting(Path(name));
    ASSERT_NE(file, kNoFile);
    EXPECT_EQ(WriteFile(file, text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    EXPECT_TRUE(CloseFile(file));
  }

  std::string ReadText(const std::string& name) {
    FileHandle file = OpenFileForReading(Path(name));
    if (file == kNoFile) return "<none>";
    char buffer[64];
    int32_t count = ReadFile(file, buffer, sizeof buffer);
    CloseFile(file);
    return std::string(buffer, static_cast<size_t>(count));
  }

  std::string folder_;
};

TEST_F(FilesTest, WrittenBytesReadBackWithSizeAndSeeks) {
  WriteText("a.bin", "0123456789");
  FileHandle first = OpenFileForReading(Path("a.bin"));
  // The program file stays open for reading while it is read again.
  FileHandle second = OpenFileForReading(Path("a.bin"));
  ASSERT_NE(first, kNoFile);
  ASSERT_NE(second, kNoFile);
  EXPECT_EQ(FileSize(first), 10);
  EXPECT_EQ(SeekFile(first, -3, SeekOrigin::End), 7);
  char buffer[16] = {};
  EXPECT_EQ(ReadFile(first, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(ReadFile(first, buffer, sizeof buffer), 0);  // at the end
  EXPECT_EQ(SeekFile(first, 2, SeekOrigin::Begin), 2);
  EXPECT_EQ(SeekFile(first, 1, SeekOrigin::Current), 3);
  EXPECT_EQ(ReadFile(second, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "01");
  CloseFile(first);
  CloseFile(second);
}

TEST_F(FilesTest, CreatingForWritingReplacesTheOldContent) {
  WriteText("a.bin", "long old content");
  WriteText("a.bin", "new");
  EXPECT_EQ(ReadText("a.bin"), "new");
}

TEST_F(FilesTest, WhatIsMissingOrNoFileAnswersEmpty) {
  EXPECT_EQ(OpenFileForReading(Path("missing.bin")), kNoFile);
  EXPECT_EQ(OpenFileForReading(folder_), kNoFile);  // a folder is no file
  EXPECT_EQ(CreateFileForWriting(Path("no\\such\\folder.bin")), kNoFile);
  char buffer[4];
  EXPECT_EQ(ReadFile(kNoFile, buffer, 4), 0);
  EXPECT_EQ(WriteFile(kNoFile, buffer, 4), 0);
  EXPECT_EQ(FileSize(kNoFile), -1);
  EXPECT_EQ(SeekFile(kNoFile, 0, SeekOrigin::Begin), -1);
  EXPECT_FALSE(CloseFile(kNoFile));
}

TEST_F(FilesTest, ExistenceTellsFilesFromFolders) {
  WriteText("a.bin", "x");
  EXPECT_TRUE(FileExists(Path("a.bin")));
  EXPECT_FALSE(FolderExists(Path("a.bin")));
  EXPECT_TRUE(FolderExists(folder_));
  EXPECT_FALSE(FileExists(folder_));
  EXPECT_FALSE(FolderExists(""));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FolderExists(Path("missing")));
}

TEST_F(FilesTest, CreateFolderIsTrueWhenTheFolderIsThereAfterwards) {
  std::string sub = Path("sub");
  EXPECT_TRUE(CreateFolder(sub));
  EXPECT_TRUE(CreateFolder(sub));                      // already there
  EXPECT_FALSE(CreateFolder(Path("missing\\child")));  // parent missing
  WriteText("a.bin", "x");
  EXPECT_FALSE(CreateFolder(Path("a.bin")));  // a file is in the way
  EXPECT_FALSE(CreateFolder(""));
}

TEST_F(FilesTest, MoveReplacesTheTargetAndAFailedMoveKeepsIt) {
  WriteText("a.bin", "from");
  WriteText("b.bin", "old target");
  EXPECT_TRUE(MoveFileReplacing(Path("a.bin"), Path("b.bin")));
  EXPECT_EQ(ReadText("b.bin"), "from");
  EXPECT_FALSE(FileExists(Path("a.bin")));
  EXPECT_FALSE(MoveFileReplacing(Path("a.bin"), Path("b.bin")));
  EXPECT_EQ(ReadText("b.bin"), "from");
  EXPECT_TRUE(DeleteFile(Path("b.bin")));
  EXPECT_FALSE(DeleteFile(Path("b.bin")));
}

// Windows refuses both by itself; Wine run as root and the headless mapping
// would not, which is why the services look at the attribute.
TEST_F(FilesTest, AReadOnlyFileIsNeitherWrittenNorReplaced) {
  WriteText("a.bin", "from");
  WriteText("ro.bin", "read-only");
  SetReadOnly(Path("ro.bin"), true);
  EXPECT_EQ(CreateFileForWriting(Path("ro.bin")), kNoFile);
  EXPECT_FALSE(MoveFileReplacing(Path("a.bin"), Path("ro.bin")));
  EXPECT_EQ(ReadText("ro.bin"), "read-only");
  EXPECT_EQ(ReadText("a.bin"), "from");
  SetReadOnly(Path("ro.bin"), false);
  EXPECT_TRUE(MoveFileReplacing(Path("a.bin"), Path("ro.bin")));
  EXPECT_EQ(ReadText("ro.bin"), "from");
}

// A new file written under its own name: it is there once its mark is cleared
// and closed, and closing it with the mark set leaves nothing, as a crash or a
// kill would (the kernel closes the handle then).
TEST_F(FilesTest, ANewFileMarkedForDeletionStaysOnlyOnceKept) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    FileHandle file = CreateNewFileDeletedOnClose(Path("new.bin"));
    ASSERT_NE(file, kNoFile);
    EXPECT_EQ(WriteFile(file, "body", 4), 4);
    if (keep) EXPECT_TRUE(KeepFileOnClose(file));
    EXPECT_TRUE(CloseFile(file));
    EXPECT_EQ(ReadText("new.bin"), keep ? "body" : "<none>");
    DeleteFile(Path("new.bin"));
  }
  EXPECT_FALSE(KeepFileOnClose(kNoFile));
}

// Whatever has the name already is left alone: a file (read-only or not) or a folder.
TEST_F(FilesTest, ANewFileIsNotMadeWhereTheNameIsTaken) {
  WriteText("old.bin", "old");
  WriteText("ro.bin", "read-only");
  SetReadOnly(Path("ro.bin"), true);
  ASSERT_TRUE(CreateFolder(Path("sub")));
  EXPECT_EQ(CreateNewFileDeletedOnClose(Path("old.bin")), kNoFile);
  EXPECT_EQ(CreateNewFileDeletedOnClose(Path("ro.bin")), kNoFile);
  EXPECT_EQ(CreateNewFileDeletedOnClose(Path("sub")), kNoFile);
  EXPECT_EQ(CreateNewFileDeletedOnClose(Path("missing\\new.bin")), kNoFile);
  EXPECT_EQ(ReadText("old.bin"), "old");
  EXPECT_EQ(ReadText("ro.bin"), "read-only");
  EXPECT_TRUE(FolderExists(Path("sub")));
  SetReadOnly(Path("ro.bin"), false);
}

TEST(FolderPaths, TempEndsInABackslashAndTheCurrentFolderOnlyAtARoot) {
  std::string temp = TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  std::string current = CurrentFolder();
  ASSERT_FALSE(current.empty());
  EXPECT_TRUE(current.back() != '\\' || current.size() == 3) << current;
  EXPECT_TRUE(FolderExists(current));
  EXPECT_TRUE(FileExists(ProgramFilePath())) << ProgramFilePath();
}

TEST(FolderPaths, OverridesStandInForTheSystemAnswers) {
  std::string program = ProgramFilePath(), temp = TempFolder();
  OverrideProgramFilePath("C:\\Other\\prog.exe");
  OverrideTempFolder("C:\\Tmp\\");
  EXPECT_EQ(ProgramFilePath(), "C:\\Other\\prog.exe");
  EXPECT_EQ(TempFolder(), "C:\\Tmp\\");
  OverrideProgramFilePath("");
  OverrideTempFolder("");
  EXPECT_EQ(ProgramFilePath(), program);
  EXPECT_EQ(TempFolder(), temp);
}

}  // namespace
