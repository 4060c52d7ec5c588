// Windows path helpers of the extractor. Paths are Windows paths in UTF-8, of
// any length (the file services take long ones through the \\?\ form).
#pragma once

#include <string>

// Either slash separates the steps of a path.
bool IsSeparator(char c);
// The folder part of the path: up to and including its last colon or
// backslash at position 2 or later; else its first character.
std::string FolderPart(const std::string& path);
// The text after the last backslash or colon (all of it when there is none).
std::string FileNamePart(const std::string& path);
// Creates the folder with every missing folder above it; true when it exists
// afterwards. Either slash separates; trailing ones are ignored.
bool CreateFolderTree(const std::string& path);
// Opens the file as the file explorer would ("Open", shown normally), in its
// own folder.
void OpenInFolder(const std::string& path);
// Shows the folder that holds `path` in a new file explorer window.
void ShowInExplorer(const std::string& path);
