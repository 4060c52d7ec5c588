// The stub and dad.exe on Windows of other languages (the locale set through
// LANG gives Wine its ANSI code page: 1252 for en_US and de_DE, 1251 for
// ru_RU, 932 for ja_JP) and in folders that code page cannot name. The driver
// speaks UTF-8 and the wide API here, as a user's Unicode desktop does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "base/LocalizedText.h"
#include "dad/cli/Dad.h"
#include "platform/Cp1252.h"
#include "support/Noise.h"
#include "wine/DadExe.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace fs = std::filesystem;

namespace wine {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& content) {
  fs::create_directories(fs::u8path(path).parent_path());
  std::ofstream(fs::u8path(path), std::ios::binary) << content;
}

// Runs the driver, and so the programs it starts, under one locale.
class LocaleTest : public WineTest {
 protected:
  explicit LocaleTest(const char* locale) : locale_(locale) {}

  void SetUp() override {
    WineTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Ask("unicode"), "");
  }

  std::string Open(const std::string& program) {
    const std::string started = Ask("start " + WindowsPath(program));
    if (started.rfind("error", 0) == 0) return started;
    return Ask("window 20000");
  }

  // Packs the folder `in` of the test folder with Linux dad into `program`.
  void Pack(const std::string& program, const std::string& password, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"pack", "-o", program, "-p", password, "--stub", StubPath(), "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("in");
    const DadOutcome packed = RunLinuxDad(args, folder_.Path());
    ASSERT_EQ(packed.status, dad::kExitOk) << packed.err;
  }

  // Types the password and the destination, presses OK and waits for a good
  // run to end (the explorer shows the destination, the program ends).
  void ExtractTo(const std::string& password, const std::string& destination) {
    Ask("replace PasswordEdit " + Escape(password));
    Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
    Ask("click OkButton");
    EXPECT_NE(Ask("spawned explorer.exe 30000").rfind("error", 0), 0u) << "the explorer was not started";
    EXPECT_EQ(Ask("exit 30000"), "0");
  }

  // The window's own texts, read back as Unicode, in both languages.
  void ExpectOwnTextsAsTheTables() {
    for (uint8_t language : {0, 1}) {
      SCOPED_TRACE(int{language});
      AppearanceRecord record = DistinctColors();
      record.LanguageCode = language;
      dad::WriteArchive(WithAppearance(PlainSpec(), record), ProgramPath());
      ASSERT_EQ(Open(ProgramPath()), "");
      const std::pair<const char*, const char*> labels[] = {
          {"PasswordLabel", "Passwort:"}, {"DestinationLabel", "Zielverzeichnis"}, {"CancelButton", "Beenden"}};
      for (const auto& [control, key] : labels) {
        EXPECT_EQ(Ask(std::string("text ") + control), Cp1252ToUtf8(LocalizedText(language, key))) << control;
      }
      Ask("click OkButton");  // no password
      EXPECT_EQ(Ask("box 15000"), "Ombrix");
      EXPECT_EQ(Ask("boxtext"), Cp1252ToUtf8(LocalizedText(language, "Sie m\xFCssen ein Passwort eingeben!")));
      Ask("answer ok");
      Ask("kill");
    }
  }

  // A package in a folder of that name opens and extracts into its own folder.
  void ExpectAPackageToRunFromFolder(const std::string& name) {
    const std::string home = folder_.File(name);
    dad::ArchiveSpec spec = PlainSpec();
    dad::WriterEntry noise;
    noise.name = "C:\\Docs\\daten.bin";
    noise.content = NoiseVector(200000, 5);
    noise.zlibLevel = 6;
    spec.entries.push_back(noise);
    fs::create_directories(fs::u8path(home));
    dad::WriteArchive(spec, home + "/ombrix.exe");
    ASSERT_EQ(Open(home + "/ombrix.exe"), "");
    EXPECT_EQ(Ask("text DestinationEdit"), WindowsPath(home) + "\\");
    Ask("type PasswordEdit geheim");
    Ask("click OkButton");
    EXPECT_NE(Ask("spawned explorer.exe 30000").rfind("error", 0), 0u) << "the explorer was not started";
    EXPECT_EQ(Ask("exit 30000"), "0");
    for (const dad::WriterEntry& entry : spec.entries) {
      std::string path = home + "/";
      for (char c : entry.name.substr(3)) path += c == '\\' ? '/' : c;
      const std::string content = FileText(path);
      EXPECT_EQ(dad::Bytes(content.begin(), content.end()), entry.content) << path;
    }
  }

 private:
  // Set before the driver starts, in WineTest::SetUp.
  ScopedLocale locale_;
};

struct InEnglishUs : LocaleTest {
  InEnglishUs() : LocaleTest("en_US.UTF-8") {}
};
struct InGerman : LocaleTest {
  InGerman() : LocaleTest("de_DE.UTF-8") {}
};
struct InRussian : LocaleTest {
  InRussian() : LocaleTest("ru_RU.UTF-8") {}
};
struct InJapanese : LocaleTest {
  InJapanese() : LocaleTest("ja_JP.UTF-8") {}
};

TEST_F(InEnglishUs, APackageInAFolderOutsideTheCodePageOpensAndExtracts) {
  ExpectAPackageToRunFromFolder("\xC5\x81ukasz");  // Łukasz
}

TEST_F(InGerman, APackageInAFolderOutsideTheCodePageOpensAndExtracts) {
  ExpectAPackageToRunFromFolder("\xE4\xB8\xAD\xE6\x96\x87");  // 中文
}

TEST_F(InRussian, OwnTextsAreTheTablesTexts) { ExpectOwnTextsAsTheTables(); }

TEST_F(InJapanese, OwnTextsAreTheTablesTexts) { ExpectOwnTextsAsTheTables(); }

// A package made for Russian recipients (--code-page 1251): its names and its
// password, typed in Cyrillic, mean there what they meant to the sender.
TEST_F(InRussian, ACyrillicPackageWritesItsNamesAndTakesItsPassword) {
  const std::string hello = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt";  // Привет.txt
  const std::string folder = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";             // папка
  const std::string file = "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt";                   // файл.txt
  const std::string password = "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";   // пароль
  WriteText(folder_.File("in/" + hello), "privet");
  WriteText(folder_.File("in/" + folder + "/" + file), NoiseLetters(20000, 3));
  Pack("ombrix.exe", password, {"--code-page", "1251"});
  ASSERT_EQ(Open(ProgramPath()), "");

  const std::string destination = folder_.File("ziel");
  Ask("type PasswordEdit " + Escape("\xD0\xBD\xD0\xB5\xD1\x82"));  // нет
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  Ask("click OkButton");
  EXPECT_EQ(Ask("box 15000"), "DAD Fehler");
  EXPECT_EQ(Ask("boxtext"),
            "Pr\xC3\xBC"
            "fsummenfehler");
  Ask("answer ok");
  EXPECT_FALSE(fs::exists(fs::u8path(destination + "/in/" + hello)));

  ExtractTo(password, destination);
  EXPECT_EQ(FileText(destination + "/in/" + hello), "privet");
  EXPECT_EQ(FileText(destination + "/in/" + folder + "/" + file), FileText(folder_.File("in/" + folder + "/" + file)));
}

// A default package (CP1252) on a German Windows.
TEST_F(InGerman, ADefaultPackageWritesItsWesternNames) {
  const std::vector<std::string> names = {"\xC3\x84rger.txt", "caf\xC3\xA9/\xC3\x9F.txt", "\xE2\x82\xAC/preis.txt"};
  for (const std::string& name : names) WriteText(folder_.File("in/" + name), "Inhalt von " + name);
  Pack("ombrix.exe", "geheim", {});
  ASSERT_EQ(Open(ProgramPath()), "");
  const std::string destination = folder_.File("ziel");
  ExtractTo("geheim", destination);
  for (const std::string& name : names) {
    EXPECT_EQ(FileText(destination + "/in/" + name), "Inhalt von " + name) << name;
  }
}

// A destination the code page cannot name and longer than MAX_PATH, typed in:
// the folders are made and the files land there.
TEST_F(InGerman, ALongDestinationOutsideTheCodePageIsReachedByTyping) {
  std::string destination = folder_.File("Ziel \xC5\x81\xC3\xB3\x64\xC5\xBA");  // Ziel Łódź
  for (int i = 0; WindowsPath(destination).size() < 400; ++i) {
    destination += "/Ordner mit einem l\xC3\xA4ngeren Namen " + std::to_string(i);
  }
  WriteProgram(PlainSpec());
  ASSERT_EQ(Open(ProgramPath()), "");
  ExtractTo("geheim", destination);
  EXPECT_EQ(FileText(destination + "/Docs/readme.txt"), "hello");
}

std::vector<std::string> Args(std::initializer_list<std::string> args) { return args; }

// dad.exe on a Russian Windows: the user's paths stay Unicode, the archive
// stays CP1252 and byte for byte what Linux dad writes.
TEST_F(InRussian, DadExeKeepsUnicodePathsAndWritesLinuxDadsBytes) {
  const std::string locale = "ru_RU.UTF-8";
  WriteText(folder_.File("in/\xC3\x84rger.txt"), "\xC3\x84rger");
  WriteText(folder_.File("in/caf\xC3\xA9/\xC3\x9F.txt"), NoiseLetters(30000, 9));
  const std::string package = "Paket-\xC3\xBC.exe";
  const DadOutcome packed =
      RunDadExe(Args({"pack", "-o", package, "-p", "geheim", "-q", "in"}), folder_.Path(), std::nullopt, locale);
  ASSERT_EQ(packed.status, dad::kExitOk) << packed.err;
  ASSERT_EQ(
      RunLinuxDad({"pack", "-o", "linux.exe", "-p", "geheim", "--stub", StubPath(), "-q", "in"}, folder_.Path()).status,
      dad::kExitOk);
  EXPECT_EQ(FileText(folder_.File(package)), FileText(folder_.File("linux.exe")));

  const DadOutcome listed = RunDadExe(Args({"list", package, "-p", "geheim"}), folder_.Path(), std::nullopt, locale);
  EXPECT_EQ(listed.status, dad::kExitOk) << listed.err;
  EXPECT_NE(listed.out.find("caf\xC3\xA9"), std::string::npos) << listed.out;

  const DadOutcome extracted = RunDadExe(Args({"extract", package, "-p", "geheim", "-d", "Z\xC3\xBCrich", "-q"}),
                                         folder_.Path(), std::nullopt, locale);
  EXPECT_EQ(extracted.status, dad::kExitOk) << extracted.err;
  EXPECT_EQ(FileText(folder_.File("Z\xC3\xBCrich/in/\xC3\x84rger.txt")), "\xC3\x84rger");
  EXPECT_EQ(FileText(folder_.File("Z\xC3\xBCrich/in/caf\xC3\xA9/\xC3\x9F.txt")),
            FileText(folder_.File("in/caf\xC3\xA9/\xC3\x9F.txt")));
}

}  // namespace
}  // namespace wine
