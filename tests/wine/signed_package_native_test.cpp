// A package signed with osslsigncode and a throw-away certificate: the real
// window opens it and extracts it; a foreign archive inside the certificate
// record is never what the window shows; and a signed file whose certificate
// table is not well formed ends the program at once, as a missing archive does.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Signing_native.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

class SignedPackage : public WineTest {
 protected:
  // The package of `spec`, signed, as the program file.
  void WriteSignedProgram(const dad::ArchiveSpec& spec) {
    const std::string unsignedPath = folder_.File("unsigned.exe");
    dad::WriteArchive(spec, unsignedPath);
    std::filesystem::remove(ProgramPath());
    ASSERT_EQ(signing::Sign(certificate_, unsignedPath, ProgramPath()), 0);
    ASSERT_EQ(signing::Verify(certificate_, ProgramPath()), 0);
  }

  TempFolder keys_;
  signing::Certificate certificate_{keys_.Path()};
};

TEST_F(SignedPackage, TheWindowExtractsIt) {
  WriteSignedProgram(PlainSpec());
  ASSERT_NE(StartProgram().rfind("error", 0), 0u);
  ASSERT_EQ(Ask("window 20000"), "");
  const std::string destination = folder_.File("ziel");
  StartExtraction(destination);
  EXPECT_NE(Ask("spawned explorer.exe 30000").rfind("error", 0), 0u) << "the explorer was not started";
  EXPECT_EQ(Ask("exit 30000"), "0");
  EXPECT_EQ(signing::ReadBytes(destination + "/Docs/readme.txt"), (dad::Bytes{'h', 'e', 'l', 'l', 'o'}));
}

// The foreign archive is a setup archive with a notice: shown, it would ask
// its question before the window.
TEST_F(SignedPackage, AForeignArchiveInsideTheCertificateIsNeverRead) {
  WriteSignedProgram(PlainSpec());
  dad::ArchiveSpec foreign;
  foreign.password = "geheim";
  foreign.notice = "Fremdes Archiv";
  foreign.magic = dad::kMagicSetup;
  foreign.alignToEight = false;
  dad::WriteArchive(foreign, folder_.File("foreign.bin"));
  const dad::Bytes file =
      signing::WithForeignArchive(signing::ReadBytes(ProgramPath()), signing::ReadBytes(folder_.File("foreign.bin")));
  signing::WriteBytes(ProgramPath(), file);
  ASSERT_EQ(signing::Verify(certificate_, ProgramPath()), 0);
  ASSERT_NE(StartProgram().rfind("error", 0), 0u);
  EXPECT_EQ(Ask("window 20000"), "") << "the window of the publisher's archive did not come up";
  EXPECT_EQ(Ask("text LinkLabel"), PlainSpec().linkCaption);
  EXPECT_EQ(Ask("exit 1000"), "error: timeout (after exit 1000)");
}

TEST_F(SignedPackage, AMalformedCertificateTableEndsTheProgramWithoutAWindow) {
  WriteSignedProgram(PlainSpec());
  const dad::Bytes signedFile = signing::ReadBytes(ProgramPath());
  for (const signing::Variant& variant : signing::HostileVariants(signedFile)) {
    SCOPED_TRACE(variant.name);
    signing::WriteBytes(ProgramPath(), variant.bytes);
    const std::string started = StartProgram();
    ASSERT_NE(started.rfind("error", 0), 0u) << started;
    EXPECT_EQ(Ask("quietexit 15000"), "0");
  }
}

}  // namespace
}  // namespace wine
