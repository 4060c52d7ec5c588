// Windows path helpers of the extractor. Paths are CP1252 Windows paths; the
// helpers that look for a folder see only a path's first 255 characters, the
// length of the short strings the extractor keeps its paths in.
#pragma once

#include <string>

// The folder part of the path's first 255 characters: up to and including its
// last colon or backslash at position 2 or later; else its first character.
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
