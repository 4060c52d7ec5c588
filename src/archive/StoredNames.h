// Where a stored name is written, and which stored names are refused. A stored
// name is a Windows path as the archive's maker saw it ("C:\Docs\a.txt"); the
// walk writes it under the base folder, never outside it.
#pragma once

#include <set>
#include <string>

// The part of a stored name written under the base folder: the name without
// its first three characters (the place of "C:\") when its folder part has at
// least four characters, its file name part when the folder part is shorter.
std::string StoredNameRemainder(const std::string& name);
// Why one step of a stored path (a folder or file name) cannot be written as
// stored, or "" when it can: empty, a character a Windows file name cannot hold
// (<>:"/\|?* and controls; a colon would name a drive or a stream), a trailing
// dot or blank (Windows drops them: ".. " is "..", "a.txt." is "a.txt"), or a
// device name (CON, NUL, COM1, "con.txt", "nul ").
std::string StoredStepProblem(const std::string& step);
// Why `relative`, appended to a folder, would not name a file inside that
// folder, or "" when it would: it must not be rooted, must end in a file name,
// and no step may have a problem above. Either slash separates.
std::string RelativePathProblem(const std::string& relative);
bool SafeRelativePath(const std::string& relative);
// Why an entry with this stored name is not written wherever it is extracted,
// or "": a refused name, or folders that end beyond the 255th character even
// under the shortest base, "C:\\" (the walk refuses those too). For readers
// that write nothing (dad test).
std::string StoredNameProblem(const std::string& name);
// The folders a walk has made or found: each is checked and created once per
// run, however many entries it holds.
using TKnownFolders = std::set<std::string>;
// The output path of an entry under `base` (a host path, UTF-8), the stored
// name converted from the archive's code page, as EntryOutputPath gives it, but
// nothing is created: for a walk that plans before it writes.
std::string EntryTargetPath(const std::string& base, const std::string& name, std::string* problem = nullptr);
// Creates the folders of an entry's output path unless `known` holds them.
void MakeEntryFolders(const std::string& path, TKnownFolders& known);
// The output path of an entry; creates its folders unless `known` holds them.
// Empty when the name is refused (nothing is created then); `problem`, when
// given, then says why.
std::string EntryOutputPath(const std::string& base, const std::string& name, TKnownFolders& known,
                            std::string* problem = nullptr);
