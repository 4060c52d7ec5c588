// Signed packages through dad: packages of both forms and of every length
// modulo 8, with and without the filler dad pack writes, signed with
// osslsigncode and a certificate made here; what dad pack does to a signed
// stub; and the signed files a hostile hand changed, which dad refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "dad/cli/Dad.h"
#include "dad/writer/ArchiveWriter.h"
#include "support/Signing_native.h"
#include "support/TempFolder.h"
#include "DadTestSupport.h"
#include "MiniJson.h"

namespace dad {
namespace {

using dadtest::DadResult;
using dadtest::RunDad;

// This is the one password of every archive here, the foreign one included, so only where an
// archive lies, not its password, keeps dad from reading it.
const char kPassword[] = "secret-pass-123456";

// Each test gets a fresh folder, a certificate made in it, the entry content and a counter for
// extraction folders.
class SignedPackage : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp_.File(name); }

  // A package of one entry after the smallest program; `noticeLength` moves
  // the package's length modulo 8 when there is no filler.
  ArchiveLayout WritePackage(const std::string& path, size_t noticeLength, bool filler, bool hardened = false) {
    // The hardened form sets both the hardened parameters and the matching hardened magic; the
    // classic form leaves both at their defaults.
    ArchiveSpec spec;
    if (hardened) {
      spec.hardened = HardenedSpec{256, 1, 1, std::nullopt};
      spec.magic = HardenedMagic(false);
    }
    spec.stub = signing::TinyProgram();
    spec.password = kPassword;
    spec.notice = std::string(noticeLength, 'n');
    // With the filler, the written package is a multiple of 8 bytes long, which the caller checks
    // on layout.fileSize.
    spec.alignToEight = filler;
    spec.entries.push_back({"C:\\Docs\\readme.txt", content_, "", 9, false, {}});
    return WriteArchive(spec, path);
  }

  // dad test, list, extract and info all read the package whole.
  void ExpectDadReads(const std::string& path, bool isSigned) {
    EXPECT_EQ(RunDad({"test", path, "-p", kPassword, "-q"}).status, kExitOk);
    DadResult listed = RunDad({"list", path, "-p", kPassword, "--json"});
    ASSERT_EQ(listed.status, kExitOk) << listed.err;
    EXPECT_EQ(minijson::Parse(listed.out)["entries"][0]["name"].text, "C:\\Docs\\readme.txt");
    // The counter gives every extraction a new folder, so files left by an earlier call cannot
    // pass this one's check.
    const std::string target = Path("out-" + std::to_string(++extractions_));
    ASSERT_EQ(RunDad({"extract", path, "-p", kPassword, "-d", target, "-q"}).status, kExitOk);
    // The stored name C:\Docs\readme.txt comes out under the target as Docs/readme.txt, without
    // the drive.
    EXPECT_EQ(signing::ReadBytes(target + "/Docs/readme.txt"), content_);
    DadResult info = RunDad({"info", path, "--json"});
    ASSERT_EQ(info.status, kExitOk) << info.err;
    const minijson::Value facts = minijson::Parse(info.out);
    // info must report both the signature and a nonzero certificate table size for a signed file,
    // and neither for an unsigned one.
    EXPECT_EQ(facts["signed"].boolean, isSigned);
    EXPECT_EQ(facts["certificateTableSize"].number > 0, isSigned);
  }

  TempFolder temp_;
  // Declared after temp_ because members are initialised in declaration order and the certificate
  // is made inside the temp folder.
  signing::Certificate certificate_{temp_.Path()};
  const Bytes content_ = Bytes(3000, 'c');
  int extractions_ = 0;
};

TEST_F(SignedPackage, EveryLengthModuloEightSignsAndReadsWithAndWithoutItsSignature) {
  // Two forms, with and without filler, and eight notice lengths give 32 packages. Each one is
  // signed, verified and read, then stripped of its signature and read again.
  for (bool hardened : {false, true}) {
    for (bool filler : {false, true}) {
      for (size_t notice = 0; notice < 8; ++notice) {
        SCOPED_TRACE(std::string(hardened ? "hardened, " : "classic, ") +
                     (filler ? "filler, notice " : "no filler, notice ") + std::to_string(notice));
        // to_string of a bool gives 0 or 1, so a name reads like 1-0-5 for hardened, no filler,
        // notice 5.
        const std::string name = std::to_string(hardened) + "-" + std::to_string(filler) + "-" + std::to_string(notice);
        const std::string package = Path(name + ".exe"), signedPath = Path(name + "-signed.exe"),
                          unsignedPath = Path(name + "-unsigned.exe");
        const ArchiveLayout layout = WritePackage(package, notice, filler, hardened);
        if (filler) EXPECT_EQ(layout.fileSize % 8, 0);
        ASSERT_EQ(signing::Sign(certificate_, package, signedPath), 0);
        EXPECT_EQ(signing::Verify(certificate_, signedPath), 0);
        ExpectDadReads(signedPath, true);

        ASSERT_EQ(signing::RemoveSignature(signedPath, unsignedPath), 0);
        ExpectDadReads(unsignedPath, false);
        // With the filler the signer pads nothing: removing the signature gives
        // back the package as packed, CheckSum aside (the signer rewrote it).
        Bytes before = signing::ReadBytes(package), after = signing::ReadBytes(unsignedPath);
        if (filler) {
          ASSERT_EQ(after.size(), before.size());
          // The four CheckSum bytes at offset 0x58 + 64 = 152 are zeroed in both copies, so the
          // comparison covers every other byte.
          const size_t checkSum = 0x58 + 64;
          std::fill(before.begin() + checkSum, before.begin() + checkSum + 4, 0);
          std::fill(after.begin() + checkSum, after.begin() + checkSum + 4, 0);
          EXPECT_EQ(after, before);
        } else {
          // Without the filler, the signer pads to a multiple of 8, and that padding stays after
          // the signature is removed. For example, 1001 bytes come back as (1001 + 7) / 8 * 8 =
          // 1008.
          EXPECT_EQ(after.size(), (before.size() + 7) / 8 * 8);
        }
      }
    }
  }
}

// osslsigncode compares the header's CheckSum with the one it works out.
TEST_F(SignedPackage, PackWritesTheCheckSumAndLeavesAStubsSignatureOut) {
  signing::WriteBytes(Path("stub.exe"), signing::TinyProgram());
  ASSERT_EQ(signing::Sign(certificate_, Path("stub.exe"), Path("signed-stub.exe")), 0);
  dadtest::WriteFile(Path("in/readme.txt"), "read me\n");
  // The same input is packed behind an unsigned and a signed copy of the same stub.
  for (const char* stub : {"stub.exe", "signed-stub.exe"}) {
    SCOPED_TRACE(stub);
    const std::string package = Path(std::string("package-") + stub);
    DadResult packed = RunDad({"pack", "-o", package, "-p", kPassword, "--stub", Path(stub), "-q", Path("in")});
    ASSERT_EQ(packed.status, kExitOk) << packed.err;
    const bool wasSigned = std::string(stub) == "signed-stub.exe";
    // Only the signed stub draws the note that its signature is left out, and under -q that note
    // is the only line on stderr.
    EXPECT_EQ(packed.err.find("signature is left out") != std::string::npos, wasSigned) << packed.err;
    EXPECT_EQ(std::count(packed.err.begin(), packed.err.end(), '\n'), wasSigned ? 1 : 0);

    const Bytes bytes = signing::ReadBytes(package);
    // Either way, the package is a multiple of 8 bytes long and its security directory is empty,
    // so the stub's certificate table does not come along.
    EXPECT_EQ(bytes.size() % 8, 0u);
    const signing::SecurityDirectory directory = signing::SecurityDirectoryOf(bytes);
    EXPECT_EQ(directory.offset, 0u);
    EXPECT_EQ(directory.size, 0u);
    // The report shows the CheckSum and does not call it invalid, so pack wrote a matching
    // CheckSum.
    const std::string report = signing::VerifyReport(package);
    EXPECT_NE(report.find("PE checksum   : "), std::string::npos) << report;
    EXPECT_EQ(report.find("invalid PE checksum"), std::string::npos) << report;

    const std::string signedPackage = package + ".signed";
    // The packed file then signs and verifies like any program, and dad still reads the signed
    // result.
    ASSERT_EQ(signing::Sign(certificate_, package, signedPackage), 0);
    EXPECT_EQ(signing::Verify(certificate_, signedPackage), 0);
    EXPECT_EQ(RunDad({"test", signedPackage, "-p", kPassword, "-q"}).status, kExitOk);
  }
}

TEST_F(SignedPackage, InfoSaysSigned) {
  WritePackage(Path("p.exe"), 0, true);
  ASSERT_EQ(signing::Sign(certificate_, Path("p.exe"), Path("s.exe")), 0);
  DadResult info = RunDad({"info", Path("s.exe")});
  EXPECT_NE(info.out.find("Signed:        yes (certificate table of "), std::string::npos) << info.out;
  EXPECT_NE(RunDad({"info", Path("p.exe")}).out.find("Signed:        no\n"), std::string::npos);
}

// The foreign archive holds another entry under the same password; dad must
// list the publisher's.
TEST_F(SignedPackage, AForeignArchiveInsideTheCertificateIsNeverRead) {
  WritePackage(Path("p.exe"), 3, true);
  ASSERT_EQ(signing::Sign(certificate_, Path("p.exe"), Path("s.exe")), 0);
  ArchiveSpec foreign;
  foreign.password = kPassword;
  foreign.alignToEight = false;
  // The foreign archive has no filler and holds one entry of its own, C:\evil.exe, which must
  // never show up.
  foreign.entries.push_back({"C:\\evil.exe", Bytes{'M', 'Z'}, "", std::nullopt, true, {}});
  WriteArchive(foreign, Path("foreign.bin"));
  // The foreign archive's bytes are put into the signed file's certificate, and the Verify below
  // shows the signature still holds.
  signing::WriteBytes(Path("f.exe"), signing::WithForeignArchive(signing::ReadBytes(Path("s.exe")),
                                                                 signing::ReadBytes(Path("foreign.bin"))));
  ASSERT_EQ(signing::Verify(certificate_, Path("f.exe")), 0) << "the signature no longer covers the same bytes";
  // ExpectDadReads wants C:\Docs\readme.txt as the first entry and the 3000 content bytes, so dad
  // must have read the publisher's archive and not the one inside the certificate.
  ExpectDadReads(Path("f.exe"), true);
}

TEST_F(SignedPackage, AMalformedCertificateTableIsNoPackage) {
  WritePackage(Path("p.exe"), 0, true);
  ASSERT_EQ(signing::Sign(certificate_, Path("p.exe"), Path("s.exe")), 0);
  // Each hostile variant of the signed file is tried with test, list and info; info runs without a
  // password.
  for (const signing::Variant& variant : signing::HostileVariants(signing::ReadBytes(Path("s.exe")))) {
    const std::string path = Path(variant.name + ".exe");
    signing::WriteBytes(path, variant.bytes);
    for (const char* command : {"test", "list", "info"}) {
      DadResult result =
          command == std::string("info") ? RunDad({command, path}) : RunDad({command, path, "-p", kPassword});
      // Every variant must be refused as no archive, with a message that names the certificate
      // table.
      EXPECT_EQ(result.status, kExitNotArchive) << variant.name << " " << command;
      EXPECT_NE(result.err.find("certificate table"), std::string::npos) << variant.name << ": " << result.err;
    }
  }
}

}  // namespace
}  // namespace dad
