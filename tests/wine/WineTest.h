// The fixture of the wine suite: each test writes an archive after the stub of
// this run (StubPath) into a folder of its own and works the program through
// the driver. A host that lacks what the run needs fails every test, naming it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dad/writer/ArchiveWriter.h"
#include "support/TempFolder.h"
#include "ui/Appearance.h"
#include "wine/DriverSession.h"

namespace wine {

// An archive that opens a window: German, distinct colours, a link, no notice,
// one small entry, the password "geheim".
dad::ArchiveSpec PlainSpec();
dad::ArchiveSpec WithAppearance(dad::ArchiveSpec spec, const AppearanceRecord& record);
// No two colours alike and none a system colour.
AppearanceRecord DistinctColors();
// A 24-bit BMP file of one colour (0x00BBGGRR).
dad::Bytes SolidBitmap(int width, int height, uint32_t color);
dad::Bytes FileBytes(const std::string& path);
// Polls the host until `done` holds; false only when it never does, which the
// driver's bound for a stuck target says (kHangMs): the wait is for the event.
bool WaitFor(const std::function<bool()>& done);

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Writes `spec` (after its stubPath) as <folder>/ombrix.exe.
  void WriteProgram(const dad::ArchiveSpec& spec);
  // Starts the written program; the reply of "start".
  std::string StartProgram();
  // Writes, starts and waits for the window; "" when it stands.
  std::string OpenWindow(const dad::ArchiveSpec& spec);

  // Types the password "geheim" and `destination` (a host path) and presses OK.
  void StartExtraction(const std::string& destination);
  // Starts an extraction and answers the error box that must follow: its
  // text, or why there was none.
  std::string ExtractExpectingErrorBox(const std::string& destination);

  // Packs a small tree with dad pack into the program's path, the password
  // "Pa$$wort", `options` added: a text, an empty file and letters that dad
  // stores deflated, under <folder>/eingabe.
  void PackTreeWithDad(const std::vector<std::string>& options);
  // That tree, extracted under `destination`, file for file.
  void ExpectPackedTreeAt(const std::string& destination);

  DriverSession& Driver() { return *driver_; }
  std::string Ask(const std::string& command) { return driver_->Ask(command); }
  std::string ProgramPath() const { return folder_.File("ombrix.exe"); }
  // The program's folder as the program sees it, with its trailing backslash.
  std::string ProgramFolder() const;

  TempFolder folder_;

 private:
  std::unique_ptr<DriverSession> driver_;
};

}  // namespace wine
