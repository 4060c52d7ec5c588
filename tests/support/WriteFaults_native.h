// Targets that cannot be written, shared by the headless and the Wine write
// fault tests: each case prepares the destination folder so that writing the
// entry `name` must fail, and says which older file must stay as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct WriteFaultCase {
  const char* what;
  std::function<void(const std::string& out)> prepare;  // host path of the destination
  const char* name;                                     // the stored name of the entry that cannot be written
  const char* keptPath;                                 // relative to the destination
  const char* keptContent;                              // what it holds before and after the run
};

const std::vector<WriteFaultCase>& WriteFaultCases();

void WriteHostFile(const std::string& path, const std::string& content);
// Files named like the part file of a write, anywhere under `folder`.
std::vector<std::string> PartFilesUnder(const std::string& folder);
