// Hardened packages in the real window: made by dad with the default key
// derivation, they extract byte for byte; the window says that it derives the
// key while it does; a wrong password gets today's box; a changed entry is
// named in the box and the others are written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dad/writer/ArchiveWriter.h"
#include "support/Noise.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

using HardenedPackage = WineTest;

// A small hardened archive from the writer: quick to derive.
dad::ArchiveSpec SmallHardenedSpec() {
  dad::ArchiveSpec spec = PlainSpec();
  spec.hardened = dad::HardenedSpec{1024, 1, 1, std::nullopt};
  spec.magic = dad::HardenedMagic(false);
  dad::WriterEntry second;
  second.name = "C:\\Docs\\zweite.bin";
  second.content = NoiseVector(5000, 3);
  second.zlibLevel = 9;
  spec.entries.push_back(second);
  return spec;
}

TEST_F(HardenedPackage, PackedByDadWithTheDefaultsExtractsAndSaysItDerivesTheKey) {
  ASSERT_NO_FATAL_FAILURE(PackTreeWithDad({"--hardened"}));
  ASSERT_EQ(StartProgram().rfind("error", 0), std::string::npos);
  ASSERT_EQ(Ask("window 20000"), "");
  const std::string destination = folder_.File("ziel");
  Ask("type PasswordEdit Pa$$wort");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  Ask("click OkButton");
  // 64 MiB in three passes take the stub a good part of a second at least:
  // the status shows it, and the window answers meanwhile.
  bool shown = false;
  for (int i = 0; i < 200 && !shown; ++i) shown = Ask("text StatusLabel") == "Schl\xFCssel wird berechnet";
  EXPECT_TRUE(shown);
  EXPECT_EQ(Ask("exit 60000"), "0");
  ExpectPackedTreeAt(destination);
}

TEST_F(HardenedPackage, WrongPasswordGetsTodaysBox) {
  ASSERT_EQ(OpenWindow(SmallHardenedSpec()), "");
  Ask("replace DestinationEdit " + Escape(WindowsPath(folder_.File("ziel"))));
  Ask("type PasswordEdit falsch");
  Ask("click OkButton");
  EXPECT_EQ(Ask("box 30000"), "DAD Fehler");
  EXPECT_EQ(Ask("boxtext"),
            "Pr\xFC"
            "fsummenfehler");
  Ask("answer ok");
  EXPECT_EQ(Ask("exit 500"), "error: timeout (after exit 500)");
}

TEST_F(HardenedPackage, AChangedEntryIsNamedAndTheOthersAreWritten) {
  const dad::ArchiveSpec spec = SmallHardenedSpec();
  ASSERT_EQ(OpenWindow(spec), "");
  // The program is running already; its file is read at OK, so the change
  // made now is the one it meets: the last byte of the second body. A copy
  // gives the place (the salt differs, the layout does not).
  const dad::ArchiveLayout layout = dad::WriteArchive(spec, ProgramPath() + ".copy");
  const size_t offset = static_cast<size_t>(layout.entries[1].tagOffset - 1);
  const dad::Bytes program = FileBytes(ProgramPath());
  ASSERT_GT(program.size(), offset);
  dad::PatchFile(ProgramPath(), static_cast<int64_t>(offset), {static_cast<uint8_t>(program[offset] ^ 0x40)});
  const std::string destination = folder_.File("ziel");
  EXPECT_EQ(ExtractExpectingErrorBox(destination),
            "Nicht alle Dateien konnten entpackt werden!\r\nC:\\Docs\\zweite.bin");
  EXPECT_EQ(FileBytes(destination + "/Docs/readme.txt"), spec.entries[0].content);
  EXPECT_FALSE(fs::exists(destination + "/Docs/zweite.bin"));
}

}  // namespace
}  // namespace wine
