// The trailer readers against archives made by the archive writer: well-formed
// archives read back exactly, damaged lengths make only their own item absent
// or empty, and nothing is read from outside the file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "archive/PasswordCheck.h"
#include "archive/Trailer.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/ArchiveFixture_native.h"
#include "support/Noise.h"
#include "support/TempFolder.h"

namespace {

constexpr int32_t kMax = INT32_MAX;

std::string CutAtZero(const std::string& text) { return text.substr(0, text.find('\0')); }

// What the readers deliver for a spec written without damage.
TTrailer Expected(const dad::ArchiveSpec& spec) {
  TTrailer trailer;
  trailer.Appearance = spec.appearance;
  trailer.Logo = spec.logo;
  trailer.Info = spec.info;
  if (!spec.linkUrl.empty()) trailer.LinkUrl = CutAtZero(spec.linkUrl);
  if (!spec.linkCaption.empty()) trailer.LinkCaption = CutAtZero(spec.linkCaption);
  if (!spec.notice.empty()) trailer.Notice = CutAtZero(spec.notice);
  return trailer;
}

// The items in reading order, each with its tail distance.
enum Item { kLogo, kInfo, kUrl, kCaption, kNotice, kItemCount };

// Marks an item the way the readers deliver it when it is absent or damaged.
void MakeAbsent(Item item, TTrailer& trailer) {
  switch (item) {
    case kLogo: trailer.Logo.clear(); break;
    case kInfo: trailer.Info.clear(); break;
    case kUrl: trailer.LinkUrl.reset(); break;
    case kCaption: trailer.LinkCaption.reset(); break;
    case kNotice: trailer.Notice.reset(); break;
    case kItemCount: break;
  }
}

long PeakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class Trailer : public testing::Test {
 protected:
  // Damaged sizes near the 32-bit limit must not become allocations. The peak
  // only rises once, so every test of the fixture watches it: whichever first
  // sizes a buffer from such a word fails.
  void SetUp() override { peakAtStart_ = PeakMemoryKiB(); }
  void TearDown() override { EXPECT_LT(PeakMemoryKiB() - peakAtStart_, 256 * 1024) << "KiB more at the peak"; }

  // Writes the spec as `name` and opens it as the program file, with the
  // appearance record over bytes of 0xEE (which stay where the file holds none).
  dad::ArchiveLayout WriteAndOpen(const dad::ArchiveSpec& spec, const std::string& name) {
    path_ = folder_.File(name);
    dad::ArchiveLayout layout = dad::WriteArchive(spec, path_);
    Open(path_);
    return layout;
  }

  void Open(const std::string& hostPath) {
    form_ = std::make_unique<TMainForm>();
    form_->Trailer.Appearance.fill(0xEE);
    OpenArchiveFile(*form_, hostPath);
  }

  int32_t TailOf(Item item) const {
    const int32_t tails[] = {form_->Trailer.LogoEnd, form_->Trailer.InfoEnd, form_->Trailer.UrlEnd,
                             form_->Trailer.CaptionEnd, form_->Trailer.NoticeEnd};
    return tails[item];
  }

  static int32_t TailOf(Item item, const dad::ArchiveLayout& layout) {
    const int32_t tails[] = {layout.logoEnd, layout.infoEnd, layout.urlEnd, layout.captionEnd, layout.noticeEnd};
    return tails[item];
  }

  // Compares one item read into the form and its tail distance.
  void ExpectItem(Item item, const TTrailer& want, const dad::ArchiveLayout& layout) {
    SCOPED_TRACE("item " + std::to_string(item));
    const TTrailer& got = form_->Trailer;
    EXPECT_EQ(TailOf(item), TailOf(item, layout));
    switch (item) {
      case kLogo: EXPECT_EQ(got.Logo, want.Logo); break;
      case kInfo: EXPECT_EQ(got.Info, want.Info); break;
      case kUrl: EXPECT_EQ(got.LinkUrl, want.LinkUrl); break;
      case kCaption: EXPECT_EQ(got.LinkCaption, want.LinkCaption); break;
      case kNotice: EXPECT_EQ(got.Notice, want.Notice); break;
      case kItemCount: break;
    }
  }

  TempFolder folder_;
  std::string path_;
  std::unique_ptr<TMainForm> form_;
  long peakAtStart_ = 0;
};

struct SpecCase {
  const char* name;
  std::function<void(dad::ArchiveSpec&)> change;
};

TEST_F(Trailer, WellFormedArchivesReadBackExactly) {
  const std::string bigInfo = "{\\rtf1 " + NoiseLetters(300000, 1);
  const SpecCase cases[] = {
      {"every item present", [](dad::ArchiveSpec&) {}},
      {"setup magic", [](dad::ArchiveSpec& s) { s.magic = dad::kMagicSetup; }},
      {"all three texts empty", [](dad::ArchiveSpec& s) { s.notice = s.linkCaption = s.linkUrl = ""; }},
      {"zero bytes cut the texts",
       [](dad::ArchiveSpec& s) {
         s.linkUrl = std::string("http://a\0b", 10);
         s.linkCaption = std::string("\0hidden", 7);  // present, but empty
         s.notice = std::string("Ja\0Nein", 7);
       }},
      {"high CP1252 bytes in the texts", [](dad::ArchiveSpec& s) { s.linkCaption = s.notice = "Gr\xFC\xDF\xE4 \xFF"; }},
      {"logo without its file header", [](dad::ArchiveSpec& s) { s.logo = SmallBitmap(false); }},
      {"no logo and no info",
       [](dad::ArchiveSpec& s) {
         s.logo.clear();
         s.info.clear();
       }},
      {"info spanning several pieces of input and output",
       [&](dad::ArchiveSpec& s) { s.info.assign(bigInfo.begin(), bigInfo.end()); }},
      {"entries in front of the trailer",
       [](dad::ArchiveSpec& s) {
         s.entries.push_back({"C:\\a.txt", {1, 2, 3}, "", 9, false, {}});
         s.entries.push_back({"b.exe", dad::Bytes(5000, 7), "", std::nullopt, true, {}});
       }},
  };
  for (const SpecCase& c : cases) {
    SCOPED_TRACE(c.name);
    dad::ArchiveSpec spec = FullArchiveSpec();
    c.change(spec);
    dad::ArchiveLayout layout = WriteAndOpen(spec, "well-formed.exe");
    EXPECT_EQ(ReadTrailer(*form_), TTrailerFault::None);
    const TTrailer want = Expected(spec);

    EXPECT_EQ(form_->Trailer.SetupMode, spec.magic == dad::kMagicSetup);
    EXPECT_EQ(form_->Trailer.Appearance, want.Appearance);
    for (int item = 0; item < kItemCount; ++item) ExpectItem(Item(item), want, layout);
    HashPassword(*form_, spec.password);
    EXPECT_TRUE(CheckPasswordDigest(*form_));
  }
}

TEST_F(Trailer, AbsentTextsLeaveOnlyTheirLengthWords) {
  dad::ArchiveSpec spec = FullArchiveSpec();
  spec.notice = spec.linkCaption = spec.linkUrl = "";
  WriteAndOpen(spec, "no-texts.exe");
  ReadTrailer(*form_);
  EXPECT_EQ(form_->Trailer.NoticeEnd, form_->Trailer.InfoEnd + 12);
}

// Damage to one stored word (or to the zlib data) makes its item absent or
// empty. When the data is still where the stored sizes say, the items after
// it read as written; otherwise they are read from wherever the damaged word
// points and are not checked here.
struct DamageCase {
  const char* name;
  Item item;
  bool laterItemsIntact;
  // Receives the undamaged layout, for words that must point at the file's start.
  std::function<void(dad::ArchiveSpec&, const dad::ArchiveLayout&)> damage;
  std::function<void(const std::string& path, const dad::ArchiveLayout&)> patch;
};

TEST_F(Trailer, DamagedLengthsMakeTheirItemAbsentOrEmpty) {
  using Spec = dad::ArchiveSpec;
  using Layout = dad::ArchiveLayout;
  // Stored sizes that put an item's first byte exactly one byte before the file.
  auto oneBeforeStart = [](const Layout& l, int32_t tailInFront) {
    return static_cast<int32_t>(l.fileSize - tailInFront + 1);
  };
  const DamageCase cases[] = {
      {"logo PlainSize 0", kLogo, true, [](Spec& s, const Layout&) { s.overrides.logoHeader[1] = 0; }, nullptr},
      {"logo PlainSize negative", kLogo, true, [](Spec& s, const Layout&) { s.overrides.logoHeader[1] = -1; }, nullptr},
      {"logo PlainSize one past the inflated data", kLogo, true,
       [](Spec& s, const Layout&) { s.overrides.logoHeader[1] = static_cast<int32_t>(s.logo.size() + 1); }, nullptr},
      {"logo PlainSize near the 32-bit limit", kLogo, true,
       [](Spec& s, const Layout&) { s.overrides.logoHeader[1] = kMax; }, nullptr},
      {"logo zlib data damaged", kLogo, true, [](Spec&, const Layout&) {},
       [](const std::string& path, const Layout& l) {
         dad::PatchFile(path, l.fileSize - l.logoEnd, {0, 0});
       }},
      {"logo PlainSize without data", kLogo, true,
       [](Spec& s, const Layout&) {
         s.logo.clear();
         s.overrides.logoHeader[1] = 100;
       },
       nullptr},
      {"logo CompressedSize 0 with data", kLogo, false, [](Spec& s, const Layout&) { s.overrides.logoHeader[2] = 0; },
       nullptr},
      {"logo CompressedSize negative", kLogo, false, [](Spec& s, const Layout&) { s.overrides.logoHeader[2] = -8; },
       nullptr},
      {"logo CompressedSize near the 32-bit limit", kLogo, false,
       [](Spec& s, const Layout&) { s.overrides.logoHeader[2] = kMax - 100; }, nullptr},
      {"info CompressedSize one byte before the file", kInfo, false,
       [&](Spec& s, const Layout& l) { s.overrides.infoHeader[2] = oneBeforeStart(l, l.logoEnd + 16); }, nullptr},
      {"info PlainSize one past the inflated data", kInfo, true,
       [](Spec& s, const Layout&) { s.overrides.infoHeader[1] = static_cast<int32_t>(s.info.size() + 1); }, nullptr},
      {"URL length negative", kUrl, false, [](Spec& s, const Layout&) { s.overrides.urlLength = -1; }, nullptr},
      {"URL length one byte before the file", kUrl, false,
       [&](Spec& s, const Layout& l) { s.overrides.urlLength = oneBeforeStart(l, l.infoEnd + 4); }, nullptr},
      {"caption length 0 with its text there", kCaption, false,
       [](Spec& s, const Layout&) { s.overrides.captionLength = 0; }, nullptr},
      {"caption length at the 32-bit limit", kCaption, false,
       [](Spec& s, const Layout&) { s.overrides.captionLength = kMax; }, nullptr},
      {"notice length negative", kNotice, false, [](Spec& s, const Layout&) { s.overrides.noticeLength = -3; },
       nullptr},
      {"notice length one byte before the file", kNotice, false,
       [&](Spec& s, const Layout& l) { s.overrides.noticeLength = oneBeforeStart(l, l.captionEnd + 4); }, nullptr},
      {"notice length at the 32-bit limit", kNotice, false,
       [](Spec& s, const Layout&) { s.overrides.noticeLength = kMax; }, nullptr},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    dad::ArchiveSpec spec = FullArchiveSpec();
    c.damage(spec, dad::WriteArchive(spec, folder_.File("undamaged.exe")));
    dad::ArchiveLayout layout = WriteAndOpen(spec, "damaged.exe");
    if (c.patch) c.patch(path_, layout);
    EXPECT_EQ(ReadTrailer(*form_), TTrailerFault::None);
    TTrailer want = Expected(FullArchiveSpec());
    MakeAbsent(c.item, want);

    EXPECT_EQ(form_->Trailer.Appearance, want.Appearance);
    int last = c.laterItemsIntact ? kItemCount - 1 : c.item;
    for (int item = 0; item <= last; ++item) ExpectItem(Item(item), want, layout);
  }
}

// A text whose stored length reaches exactly to the first byte of the file is
// read from there; one byte more and it is absent.
TEST_F(Trailer, TextLengthIsTestedAgainstTheFileStartExactly) {
  dad::ArchiveSpec spec = FullArchiveSpec();
  dad::ArchiveLayout undamaged = dad::WriteArchive(spec, folder_.File("undamaged.exe"));
  const int32_t toStart = static_cast<int32_t>(undamaged.fileSize - undamaged.infoEnd - 4);

  spec.overrides.urlLength = toStart;
  WriteAndOpen(spec, "to-start.exe");
  ReadTrailer(*form_);
  // The stub has no zero byte; the entry count after it (0) ends the text.
  EXPECT_EQ(form_->Trailer.LinkUrl, std::string(spec.stub.begin(), spec.stub.end()));

  spec.overrides.urlLength = toStart + 1;
  WriteAndOpen(spec, "past-start.exe");
  ReadTrailer(*form_);
  EXPECT_FALSE(form_->Trailer.LinkUrl);
}

// A reader that sized its buffers from these words would take gigabytes here
// (the fixture watches the peak).
TEST_F(Trailer, HugeStoredSizesAllocateNothing) {
  dad::ArchiveSpec blocks = FullArchiveSpec();
  blocks.overrides.logoHeader[1] = INT32_MAX;        // PlainSize, data intact
  blocks.overrides.infoHeader[2] = INT32_MAX - 200;  // CompressedSize
  WriteAndOpen(blocks, "huge-blocks.exe");
  ReadTrailer(*form_);
  EXPECT_TRUE(form_->Trailer.Logo.empty());
  EXPECT_TRUE(form_->Trailer.Info.empty());

  dad::ArchiveSpec notice = FullArchiveSpec();
  notice.overrides.noticeLength = INT32_MAX - 3;
  WriteAndOpen(notice, "huge-notice.exe");
  ReadTrailer(*form_);
  EXPECT_FALSE(form_->Trailer.Notice);
}

// Files that carry no archive: every reader copes, and only the magic test
// decides. The appearance record keeps the caller's bytes (0xEE) unless the
// file holds one.
TEST_F(Trailer, FilesWithoutAnArchive) {
  dad::ArchiveSpec other = FullArchiveSpec();
  other.magic = dad::kMagicPlain + 1;
  dad::WriteArchive(other, folder_.File("other-magic.exe"));
  {
    const dad::Bytes stub = FullArchiveSpec().stub;
    std::FILE* file = std::fopen(folder_.File("stub-only.exe").c_str(), "wb");
    std::fwrite(stub.data(), 1, stub.size(), file);
    std::fclose(file);
    // The plain magic's first three bytes: a partial word must not match.
    file = std::fopen(folder_.File("cut-magic.exe").c_str(), "wb");
    std::fwrite("\xD5\xFC\x01", 1, 3, file);
    std::fclose(file);
    std::fclose(std::fopen(folder_.File("empty.exe").c_str(), "wb"));
  }
  const struct {
    const char* file;
    bool holdsARecord;
  } cases[] = {{"other-magic.exe", true},
               {"stub-only.exe", false},
               {"cut-magic.exe", false},
               {"empty.exe", false},
               {"missing.exe", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Open(folder_.File(c.file));
    form_->Trailer.SetupMode = true;
    EXPECT_NE(ReadTrailer(*form_), TTrailerFault::None);
    const TTrailer& got = form_->Trailer;
    EXPECT_FALSE(got.SetupMode);
    if (c.holdsARecord) {
      EXPECT_EQ(got.Appearance, other.appearance);
      continue;
    }
    TAppearanceBytes untouched;
    untouched.fill(0xEE);
    EXPECT_EQ(got.Appearance, untouched);
    EXPECT_TRUE(got.Logo.empty());
    EXPECT_TRUE(got.Info.empty());
    EXPECT_FALSE(got.LinkUrl);
    EXPECT_FALSE(got.LinkCaption);
    EXPECT_FALSE(got.Notice);
  }
}

// Paths have no limit of 255 characters: the folder of a program deeper down
// is its whole folder.
TEST_F(Trailer, OpenArchiveTakesTheWholeFolderOfALongPath) {
  namespace fs = std::filesystem;
  const std::string a(100, 'a'), b(100, 'b'), c(100, 'c');
  fs::create_directories(fs::path(folder_.Path()) / a / b / c);
  const std::string exe = (fs::path(folder_.Path()) / a / b / c / "x.exe").string();
  dad::WriteArchive(FullArchiveSpec(), exe);
  const std::string windowsFolder = platform::headless::WindowsPath(folder_.Path());
  ASSERT_GT(windowsFolder.size() + 303, 260u);

  Open(exe);
  EXPECT_EQ(form_->ExeFolder, windowsFolder + "\\" + a + "\\" + b + "\\" + c + "\\");
  EXPECT_TRUE(CheckTrailerMagic(*form_));  // the file itself is opened by its full path
}

// --- the password digest -------------------------------------------------------

TEST(HashPassword, GivesTheDigestInTheStoredByteOrder) {
  const std::string passwords[] = {"geheim", std::string("a\0b", 3), std::string(56, 'x'), std::string(100, '\xFE')};
  for (const std::string& password : passwords) {
    TMainForm form;
    EXPECT_TRUE(HashPassword(form, password));
    dad::Digest want = dad::PasswordDigest(password);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), form.PasswordDigest.begin())) << password.size() << " bytes";
  }
}

TEST_F(Trailer, PasswordDigestCheck) {
  dad::ArchiveSpec spec = FullArchiveSpec();
  spec.password = std::string("pass\0word", 9);
  WriteAndOpen(spec, "digest.exe");
  ReadTrailer(*form_);

  HashPassword(*form_, spec.password);
  EXPECT_TRUE(CheckPasswordDigest(*form_));
  HashPassword(*form_, "pass");  // the zero byte and what follows count
  EXPECT_FALSE(CheckPasswordDigest(*form_));

  // The standard SHA-1 byte order, as another tool might have stored it.
  dad::Digest standard = dad::PasswordDigest(spec.password);
  for (size_t i = 0; i < 20; i += 4) std::reverse(standard.begin() + i, standard.begin() + i + 4);
  spec.overrides.digest = standard;
  WriteAndOpen(spec, "standard-order.exe");
  ReadTrailer(*form_);
  HashPassword(*form_, spec.password);
  EXPECT_FALSE(CheckPasswordDigest(*form_));
}

// The digest's place comes from NoticeEnd. When it reaches past either end of
// the file, the bytes a short read leaves alone must not take part: the
// PasswordDigest below is what such bytes would look like as zeros.
TEST_F(Trailer, DigestOutsideTheFileIsAMismatch) {
  dad::ArchiveLayout layout = WriteAndOpen(FullArchiveSpec(), "short.exe");
  std::vector<uint8_t> file(static_cast<size_t>(layout.fileSize));
  std::FILE* handle = std::fopen(path_.c_str(), "rb");
  ASSERT_EQ(std::fread(file.data(), 1, file.size(), handle), file.size());
  std::fclose(handle);

  form_->Trailer.NoticeEnd = -10;  // the last 10 bytes, then 10 past the end
  form_->PasswordDigest = {};
  std::copy(file.end() - 10, file.end(), form_->PasswordDigest.begin());
  EXPECT_FALSE(CheckPasswordDigest(*form_));

  form_->Trailer.NoticeEnd = static_cast<int32_t>(layout.fileSize) - 10;  // 10 before the start, then the first 10
  form_->PasswordDigest = {};
  std::copy(file.begin(), file.begin() + 10, form_->PasswordDigest.begin() + 10);
  EXPECT_FALSE(CheckPasswordDigest(*form_));
}

}  // namespace
