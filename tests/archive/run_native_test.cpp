// The extraction run in the program's own window (headless): its outcomes, the
// completion actions, aborts, the attempt limit and what the user is shown.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "archive/Entries.h"
#include "archive/ExtractionFixture_native.h"
#include "archive/Run.h"
#include "archive/Trailer.h"
#include "support/HostileNames.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "ui/MainWindow.h"
#include "archive/Paths.h"

namespace {

namespace headless = platform::headless;
using Events = std::vector<std::string>;

const char kWrongMagic[] = "box DAD Fehler: Keine g\xC3\xBCltige Roreriderizaz-Datei";
const char kWrongPassword[] =
    "box DAD Fehler: Pr\xC3\xBC"
    "fsummenfehler";
const char kDecryptionFailed[] =
    "box DAD Fehler: Fehler beim Entschl\xC3\xBCsseln! M\xC3\xB6glicherweise ist das Paket fehlerhaft \xC3\xBC"
    "bertragen worden";
const char kFilesDecrypted[] = "Dateien entschl\xC3\xBCsselt";

// Calls `seen` each time the control takes a change of the watched kind.
class ChangeWatch : public platform::NativeControl {
 public:
  ChangeWatch(platform::Control& control, Change watched, std::function<void()> seen)
      : control_(control), watched_(watched), seen_(std::move(seen)) {}
  void Apply(Change change) override {
    if (change == watched_) seen_();
  }
  std::string ReadText() override { return control_.Text(); }
  bool HasFocus() override { return false; }
  void LoadRichText(const std::string&, bool) override {}
  void AppendPlainText(const std::string&) override {}
  void SetCaret(int) override {}

 private:
  platform::Control& control_;
  const Change watched_;
  const std::function<void()> seen_;
};

class Run : public ExtractionTest {
 protected:
  void SetUp() override {
    ExtractionTest::SetUp();
    NewWindow();
  }
  void TearDown() override {
    ReleaseMainWindow();
    platform::OverrideTempFolder("");
    platform::OverrideClock(nullptr);
    ExtractionTest::TearDown();
  }

  // A window as startup leaves it, and a clean record.
  void NewWindow() {
    headless::Reset();
    form_ = &BuildMainWindow();
    statusTexts_.clear();
    platform::Control& status = *form_->StatusLabel;
    status.AttachNative(std::make_unique<ChangeWatch>(status, platform::NativeControl::Change::Text, [this, &status] {
      if (statusTexts_.empty() || statusTexts_.back() != status.Text()) statusTexts_.push_back(status.Text());
    }));
  }

  // Opens the archive and types the password and the destination.
  dad::ArchiveLayout Prepare(const dad::ArchiveSpec& spec, const std::string& password,
                             const std::string& destination) {
    dad::ArchiveLayout layout = Open(*form_, spec);
    form_->PasswordEdit->SetText(password);
    form_->DestinationEdit->SetText(destination);
    return layout;
  }

  static const Events& Recorded() { return headless::Recorded().events; }
  static int CloseRequests() { return headless::Recorded().closeRequests; }

  TMainForm* form_ = nullptr;
  std::vector<std::string> statusTexts_;
};

TEST_F(Run, CompletionActionsFollowWhatWasExtracted) {
  struct Case {
    bool messageFile, markedFile;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "message file " << c.messageFile << ", marked file " << c.markedFile);
    FreshFolder();
    NewWindow();
    std::vector<dad::WriterEntry> entries = {StoredEntry("C:\\Docs\\a.txt", "alpha")};
    if (c.messageFile) entries.push_back(StoredEntry("C:\\Docs\\12MSGevt.txt", "read me"));
    if (c.markedFile) {
      entries.push_back(StoredEntry("C:\\setup.exe", "MZ"));
      entries.back().runAfter = true;
    }
    const std::string out = Folder("out");
    Prepare(Spec(entries), "geheim", out);

    RunExtraction(*form_);

    Events expected;
    if (c.messageFile) expected.push_back("shell Open " + out + "\\Docs\\12MSGevt.txt");
    if (c.markedFile) expected.push_back("shell Open " + out + "\\setup.exe");
    if (!c.markedFile) expected.push_back("shell open explorer.exe /n,/e," + out + "\\");
    expected.push_back("beep 0");
    expected.push_back("close");
    EXPECT_EQ(Recorded(), expected);
    const headless::ShellCall& first = headless::Recorded().shellCalls.front();
    EXPECT_EQ(first.showCommand, 1);
    EXPECT_EQ(first.folder, c.messageFile || c.markedFile ? FolderPart(first.file) : "");
    EXPECT_EQ(Content(out + "\\Docs\\a.txt"), "alpha");
    EXPECT_EQ(form_->StatusLabel->Text(), kFilesDecrypted);
    EXPECT_EQ(form_->ArchiveStream->Position(), 0);
  }
}

TEST_F(Run, OutcomesThatEndBeforeExtraction) {
  struct Case {
    const char* what;
    const char* password;
    bool damagedMagic;
    Events events;
    int failedAttempts;
    bool destinationCreated;
  };
  const Case cases[] = {
      // A malformed escape empties the prepared password.
      {"malformed escape", "geheim$", false, {}, 0, false},
      {"magic not recognised", "geheim", true, {"beep 48", kWrongMagic}, 0, true},
      {"wrong password", "falsch", false, {"beep 48", kWrongPassword}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshFolder();
    NewWindow();
    Prepare(Spec({StoredEntry("C:\\a.txt", "alpha")}), c.password, Folder("out"));
    if (c.damagedMagic) dad::PatchFile(temp_->File("archive.exe"), -4, dad::WordBytes(12345));

    RunExtraction(*form_);

    EXPECT_EQ(Recorded(), c.events);
    EXPECT_EQ(form_->FailedAttempts, c.failedAttempts);
    EXPECT_EQ(platform::FolderExists(Folder("out")), c.destinationCreated);
    EXPECT_EQ(FilesWritten(), std::set<std::string>{});
    EXPECT_EQ(statusTexts_, Events{});  // the window is not switched to work
    EXPECT_EQ(form_->ArchiveStream->Position(), 0);
    EXPECT_FALSE(form_->RunInProgress);
  }
}

// Two wrong passwords, a run that fails on a damaged table, then a third wrong
// password: the counter is never reset, and the third mismatch closes.
TEST_F(Run, TheThirdWrongPasswordClosesTheWindowEvenAcrossAFailedExtraction) {
  dad::ArchiveSpec spec = Spec({StoredEntry("C:\\a.txt", "alpha"), StoredEntry("C:\\b.txt", "beta")});
  spec.entries[1].overrides.nameLength = 0;
  Prepare(spec, "falsch", Folder("out"));
  RunExtraction(*form_);
  RunExtraction(*form_);
  EXPECT_EQ(CloseRequests(), 0);

  form_->PasswordEdit->SetText("geheim");
  RunExtraction(*form_);
  EXPECT_EQ(Recorded(), (Events{"beep 48", kWrongPassword, "beep 48", kWrongPassword, "beep 48", kDecryptionFailed}));
  EXPECT_EQ(Content(Folder("out\\a.txt")), "alpha");  // written before the damage stays
  EXPECT_EQ(form_->StatusLabel->Text(), kFilesDecrypted);
  EXPECT_EQ(form_->CancelButton->Text(), "Beenden");  // idle again: Cancel exits
  EXPECT_TRUE(form_->ProgressBar->Visible());
  EXPECT_EQ(form_->FailedAttempts, 2);
  EXPECT_EQ(form_->ArchiveStream->Position(), 0);

  form_->PasswordEdit->SetText("falsch");
  RunExtraction(*form_);
  EXPECT_EQ(Events(Recorded().end() - 3, Recorded().end()), (Events{"beep 48", kWrongPassword, "close"}));
  EXPECT_EQ(CloseRequests(), 1);
}

// The first names the hostile-name corpus (support/HostileNames.h) refuses:
// the box shows ten of them at most, then "...".
TEST_F(Run, EntriesNotWrittenAreNamedInOneBoxAndTheWindowStaysOpen) {
  std::vector<std::string> hostile;
  for (const HostileName& entry : HostileNameCorpus()) {
    if (entry.writtenAs.empty()) hostile.push_back(entry.name);
  }
  ASSERT_GE(hostile.size(), 12u);
  // As deep as the corpus's .. steps reach, so that whatever gets out still
  // lands in the test's folder, where FilesWritten sees it.
  std::string destination = "out";
  for (int level = 0; level < kSentinelDepth; ++level) destination += "\\deep";
  std::string written = destination + "\\Docs\\12MSGevt.txt";
  std::replace(written.begin(), written.end(), '\\', '/');
  for (const size_t refused : {1, 12}) {
    SCOPED_TRACE(refused);
    FreshFolder();
    NewWindow();
    form_->Language = 1;
    std::vector<dad::WriterEntry> entries = {StoredEntry("C:\\Docs\\12MSGevt.txt", "read me")};
    std::string namesShown;
    for (size_t i = 0; i < refused; ++i) entries.push_back(StoredEntry(hostile[i], "evil"));
    for (size_t i = 0; i < std::min<size_t>(refused, 10); ++i) namesShown += "\r\n" + hostile[i];
    if (refused > 10) namesShown += "\r\n...";
    Prepare(Spec(entries), "geheim", Folder(destination));

    RunExtraction(*form_);

    EXPECT_EQ(Recorded(), (Events{"beep 48", "box DAD-Error: Not all files could be extracted!" + namesShown}));
    EXPECT_EQ(FilesWritten(), std::set<std::string>{written});
    EXPECT_EQ(form_->StatusLabel->Text(), "Files decrypted");
    EXPECT_EQ(form_->CancelButton->Text(), "Exit");
    EXPECT_EQ(form_->ArchiveStream->Position(), 0);
  }
}

// Cancel taken while the first entry's name is decrypted (the first pump), or
// in the middle of its body, many pieces long: that entry is still written
// whole, no later one, and no completion action runs.
TEST_F(Run, AnAbortEndsTheRunAfterTheEntryItCameIn) {
  struct Case {
    int pump;
    const char* status;  // shown when the click is taken
  };
  const std::string message = NoiseBytes(1 << 20, 12345);
  for (const Case& c : {Case{1, "Initialisierung..."}, Case{8, "Dekomprimiere 12MSGevt.txt"}}) {
    SCOPED_TRACE(c.pump);
    FreshFolder();
    NewWindow();
    Prepare(Spec({CompressedEntry("C:\\12MSGevt.txt", message), StoredEntry("C:\\b.txt", "beta"),
                  StoredEntry("C:\\c.txt", "gamma")}),
            "geheim", Folder("out"));
    std::string statusAtClick;
    int barAtClick = -1;
    headless::QueueEventAtPump(c.pump, [&] {
      statusAtClick = form_->StatusLabel->Text();
      barAtClick = form_->ProgressBar->Position();
      form_->AbortRequested = true;
    });

    RunExtraction(*form_);

    EXPECT_EQ(statusAtClick, c.status);
    EXPECT_LT(barAtClick, 100);
    EXPECT_EQ(FilesWritten(), std::set<std::string>{"out/12MSGevt.txt"});
    EXPECT_EQ(Content(Folder("out\\12MSGevt.txt")), message);
    EXPECT_EQ(Recorded(), (Events{"beep 0", "close"}));
    EXPECT_EQ(form_->ExtractedFolder, Folder("out") + "\\");
    EXPECT_EQ(form_->StatusLabel->Text(), kFilesDecrypted);
    EXPECT_EQ(form_->ArchiveStream->Position(), 0);
  }
}

// 32 MiB of zeros deflate to about 32 KiB, one piece of input: without
// reports by time nothing would let the window's messages through while all of
// it is inflated and written. Each look at the clock here finds 20 ms more
// passed, so a report comes after every second piece of output.
TEST_F(Run, WhileOnePieceInflatesTheWindowIsServedByTime) {
  platform::OverrideClock([] {
    static uint32_t now = 0;
    return now += 20;
  });
  const std::string zeros(32 << 20, '\0');
  Prepare(Spec({CompressedEntry("C:\\gross.bin", zeros), StoredEntry("C:\\b.txt", "beta")}), "geheim", Folder("out"));
  std::string statusAtClick;
  int64_t writtenAtClick = -1;
  headless::QueueEventAtPump(10, [&] {
    statusAtClick = form_->StatusLabel->Text();
    if (form_->Hooks.OpenPartFile != nullptr) writtenAtClick = form_->Hooks.OpenPartFile->Size();
    form_->AbortRequested = true;
  });

  RunExtraction(*form_);

  EXPECT_EQ(statusAtClick, "Dekomprimiere gross.bin");
  ASSERT_GE(writtenAtClick, 0) << "the click came outside the entry";
  EXPECT_GT(writtenAtClick, 0);
  EXPECT_LT(writtenAtClick, static_cast<int64_t>(zeros.size() / 4));
  EXPECT_EQ(FilesWritten(), std::set<std::string>{"out/gross.bin"});
  EXPECT_TRUE(Content(Folder("out\\gross.bin")) == zeros);  // whole (not printed: 32 MiB)
  EXPECT_EQ(Recorded(), (Events{"beep 0", "close"}));
}

// The session ends while an entry is inflated: the entry is given up and its
// file closed and removed before the end of the session is answered, no later one is begun, nothing is shown, sounded
// or opened, and the window, which holds the program file, is released only once the run has returned to the message
// loop.
TEST_F(Run, TheEndOfTheSessionGivesUpTheEntryAndReleasesTheWindowAfterTheRun) {
  Prepare(Spec({CompressedEntry("C:\\gross.txt", NoiseBytes(1 << 20, 12345)), StoredEntry("C:\\b.txt", "beta")}),
          "geheim", Folder("out"));
  std::string statusAtEnd;
  std::set<std::string> filesAtEnd, filesAfterTheAnswer;
  bool writingAtEnd = false, writingAfterTheAnswer = true;
  bool runReturnedWithTheStream = false;
  headless::QueueEvent([&] {
    form_->OkButton->OnClick();
    runReturnedWithTheStream = form_->ArchiveStream != nullptr;
  });
  headless::QueueEventAtPump(12, [&] {
    statusAtEnd = form_->StatusLabel->Text();
    filesAtEnd = FilesWritten();
    writingAtEnd = form_->Hooks.OpenPartFile != nullptr && form_->Hooks.OpenPartFile->IsOpen();
    headless::EndSession(*form_->MainForm);
    filesAfterTheAnswer = FilesWritten();  // Windows may end the process from here on
    writingAfterTheAnswer = form_->Hooks.OpenPartFile != nullptr;
  });

  EXPECT_EQ(platform::RunMessageLoop(*form_->MainForm), 0);

  EXPECT_EQ(statusAtEnd, "Dekomprimiere gross.txt");
  // The new file has no name until it is whole (see CreateNewFileDeletedOnClose).
  EXPECT_EQ(filesAtEnd, std::set<std::string>{});
  EXPECT_TRUE(writingAtEnd);
  EXPECT_EQ(filesAfterTheAnswer, std::set<std::string>{});
  EXPECT_FALSE(writingAfterTheAnswer);
  EXPECT_EQ(FilesWritten(), std::set<std::string>{});
  EXPECT_EQ(Recorded(), Events{});
  EXPECT_TRUE(runReturnedWithTheStream);
  EXPECT_FALSE(form_->ArchiveStream);
  EXPECT_TRUE(platform::ProgramEnding());
}

TEST_F(Run, AnOkClickTakenInsideARunStartsNoSecondRun) {
  Prepare(Spec({StoredEntry("C:\\a.txt", "alpha"), StoredEntry("C:\\b.txt", "beta")}), "geheim", Folder("out"));
  headless::QueueEventAtPump(2, [this] { form_->OkButton->OnClick(); });

  RunExtraction(*form_);

  EXPECT_EQ(Recorded(), (Events{"shell open explorer.exe /n,/e," + Folder("out") + "\\", "beep 0", "close"}));
  EXPECT_EQ(FilesWritten(), (std::set<std::string>{"out/a.txt", "out/b.txt"}));
  EXPECT_FALSE(form_->RunInProgress);
}

TEST_F(Run, DotAndDotDotBothMeanTheCurrentFolderItself) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  for (const char* typed : {".", ".."}) {
    SCOPED_TRACE(typed);
    FreshFolder();
    NewWindow();
    ASSERT_TRUE(CreateFolderTree(Folder("cwd")));
    ASSERT_EQ(chdir(temp_->File("cwd").c_str()), 0);
    Prepare(Spec({StoredEntry("C:\\Docs\\a.txt", "alpha")}), "geheim", typed);

    RunExtraction(*form_);

    EXPECT_EQ(FilesWritten(), std::set<std::string>{"cwd/Docs/a.txt"});
    EXPECT_EQ(form_->DestinationEdit->Text(), typed);
    ASSERT_EQ(chdir(previous), 0);
  }
}

TEST_F(Run, SetupModeExtractsIntoTheSetupFolderAndRunsTheMarkedFile) {
  platform::OverrideTempFolder(Folder("tmp") + "\\");
  dad::ArchiveSpec spec = Spec({StoredEntry("C:\\Docs\\a.txt", "alpha"), StoredEntry("C:\\setup.exe", "MZ")});
  spec.entries[1].runAfter = true;
  spec.magic = dad::kMagicSetup;
  Prepare(spec, "geheim", Folder("typed"));
  form_->Trailer.SetupMode = true;  // as the magic read at startup set it

  RunExtraction(*form_);

  const std::string setupFolder = Folder("tmp") + "\\sfd_inst\\";
  EXPECT_EQ(form_->ExeFolder, setupFolder);
  EXPECT_EQ(form_->Destination, setupFolder);
  EXPECT_EQ(FilesWritten(), (std::set<std::string>{"tmp/sfd_inst/Docs/a.txt", "tmp/sfd_inst/setup.exe"}));
  EXPECT_FALSE(platform::FolderExists(Folder("typed")));
  EXPECT_EQ(Recorded(), (Events{"shell Open " + setupFolder + "setup.exe", "beep 0", "close"}));
}

// What the user reads while a stored and a compressed entry are extracted: the
// name being decrypted still names the entry before it. While the compressed
// body, many pieces long, is decrypted and inflated, the bar only rises.
TEST_F(Run, TheStatusTextFollowsTheWork) {
  dad::ArchiveLayout layout =
      Prepare(Spec({StoredEntry("C:\\a.txt", "alpha"), CompressedEntry("C:\\Docs\\b.txt", NoiseBytes(1 << 20, 12345))}),
              "geheim", Folder("out"));
  std::vector<int> barDuringB;
  platform::Control& bar = *form_->ProgressBar;
  bar.AttachNative(std::make_unique<ChangeWatch>(bar, platform::NativeControl::Change::Progress, [&] {
    if (form_->StatusLabel->Text() == "Dekomprimiere b.txt") barDuringB.push_back(bar.Position());
  }));

  RunExtraction(*form_);

  EXPECT_EQ(statusTexts_, (Events{"Bitte etwas Geduld...", "Initialisierung...", "Entschl\xC3\xBCssle a.txt",
                                  "Entschl\xC3\xBCssle b.txt", "Dekomprimiere b.txt", kFilesDecrypted}));
  // From 0 up to 100, then the overall count, which ends a little below 100.
  const int64_t bodies = layout.entries[0].encryptedSize + layout.entries[1].encryptedSize;
  const int overall = OverallPercent(2 * bodies, layout.tableLength);
  ASSERT_GE(barDuringB.size(), 10u);
  EXPECT_EQ(barDuringB.front(), 0);
  EXPECT_EQ(barDuringB.back(), overall);
  barDuringB.pop_back();
  EXPECT_TRUE(std::is_sorted(barDuringB.begin(), barDuringB.end()));
  EXPECT_EQ(barDuringB.back(), 100);
  EXPECT_EQ(form_->ProgressBar->Position(), overall);
  EXPECT_LT(overall, 100);
}

}  // namespace
