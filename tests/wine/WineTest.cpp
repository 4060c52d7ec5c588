/*
 * Implements the wine fixture and its helpers. SetUp fails the test unless the host is ready, then
 * opens a driver session. The archive helpers build specs and write them as ombrix.exe in the
 * test's folder. The window helpers send text commands through that session and pass its replies
 * back, treating a reply that begins with "error" as a failure. PackTreeWithDad writes a fixed
 * input tree and packs it with dad run in-process; ExpectPackedTreeAt compares against that same
 * tree, so it must follow PackTreeWithDad.
 */
#include "wine/WineTest.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "dad/cli/Dad.h"
#include "support/Noise.h"
#include "wine/WineHost.h"
#include "wine/driver/Waits.h"

namespace wine {

void WineTest::SetUp() {
  // GTEST_FAIL returns from SetUp, so no driver session is opened, and gtest skips the test body.
  if (!WhyNotReady().empty()) GTEST_FAIL() << WhyNotReady();
  driver_ = std::make_unique<DriverSession>();
}

void WineTest::PackTreeWithDad(const std::vector<std::string>& options) {
  namespace fs = std::filesystem;
  const std::string input = folder_.File("eingabe");
  fs::create_directories(input + "/unter");
  std::ofstream(input + "/brief.txt", std::ios::binary) << "Guten Tag";
  std::ofstream(input + "/unter/leer.txt", std::ios::binary);
  std::ofstream(input + "/unter/muster.bin", std::ios::binary) << NoiseLetters(100000, 5);
  std::vector<std::string> args = {"pack"};
  args.insert(args.end(), options.begin(), options.end());
  // "eingabe" is relative, so the stored names begin with it and it resolves against the test's
  // folder, made the working directory just below.
  args.insert(args.end(), {"-o", ProgramPath(), "-p", "Pa$$wort", "--stub", StubPath(), "-q", "eingabe"});
  std::ostringstream out, err;
  dad::Console console{out, err, false, nullptr, ""};
  const fs::path saved = fs::current_path();
  fs::current_path(folder_.Path());
  const int status = dad::RunDad(args, console);
  // The working directory is restored before the assertion, because a failing ASSERT_EQ returns at
  // once and would leave it changed for later tests.
  fs::current_path(saved);
  ASSERT_EQ(status, dad::kExitOk) << err.str();
}

void WineTest::ExpectPackedTreeAt(const std::string& destination) {
  const std::string input = folder_.File("eingabe");
  for (const char* name : {"brief.txt", "unter/leer.txt", "unter/muster.bin"}) {
    EXPECT_EQ(FileBytes(destination + "/eingabe/" + name), FileBytes(input + "/" + name)) << name;
  }
}

bool WaitFor(const std::function<bool()>& done) {
  // The deadline is the driver's hang bound, so a false return means the event never came, not
  // that the wait was too short.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(driver::kHangMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

dad::Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields empty bytes rather than an error.
  return dad::Bytes{std::istreambuf_iterator<char>(in), {}};
}

AppearanceRecord DistinctColors() {
  AppearanceRecord record;
  record.LinkBackColor = 0x30A0F0;
  record.LinkShadowColor = 0x202020;
  record.LinkTextColor = 0x600000;
  record.PasswordLabelColor = 0x000080;
  record.PasswordBackColor = 0xC0F0FF;
  record.PasswordTextColor = 0x400040;
  record.DestinationLabelColor = 0x004000;
  record.DestinationBackColor = 0xE0FFE0;
  record.DestinationTextColor = 0x404000;
  record.StatusTextColor = 0x000040;
  record.GradientTopColor = 0xF0C080;
  record.GradientBottomColor = 0x402010;
  record.InfoBackColor = 0xF0F0D0;
  record.ProgressColor = 0x00C000;
  record.BrowseBackColor = 0x8040C0;
  record.BrowseTextColor = 0xFFFFFF;
  record.MaskBackColor = 0x40C080;
  record.MaskTextColor = 0x000000;
  record.OkBackColor = 0x2060E0;
  record.OkTextColor = 0xFFFFFF;
  record.CancelBackColor = 0xA02060;
  record.CancelTextColor = 0xFFFFF0;
  record.LanguageCode = 0;
  return record;
}

dad::Bytes SolidBitmap(int width, int height, uint32_t color) {
  // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes of pixels, rounded up to
  // 16.
  const int rowSize = (width * 3 + 3) / 4 * 4;
  const uint32_t pixelsSize = static_cast<uint32_t>(rowSize * height);
  dad::Bytes bmp;
  auto word = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  // File header (14 bytes), then BITMAPINFOHEADER (40 bytes), then bottom-up rows.
  bmp.push_back('B');
  bmp.push_back('M');
  // File size, two reserved zero words, then the pixel data offset of 54 bytes.
  word(14 + 40 + pixelsSize, 4), word(0, 4), word(14 + 40, 4);
  word(40, 4), word(static_cast<uint32_t>(width), 4), word(static_cast<uint32_t>(height), 4);
  // One plane, 24 bits per pixel, no compression, the image size, 2835 pixels per metre each way,
  // and no palette.
  word(1, 2), word(24, 2), word(0, 4), word(pixelsSize, 4), word(2835, 4), word(2835, 4), word(0, 4), word(0, 4);
  for (int y = 0; y < height; ++y) {
    // Bytes go out blue, green, red, so 0x1080F0 becomes 0x10, 0x80, 0xF0.
    for (int x = 0; x < width; ++x) word(color >> 16 & 0xFF, 1), word(color >> 8 & 0xFF, 1), word(color & 0xFF, 1);
    for (int pad = width * 3; pad < rowSize; ++pad) word(0, 1);
  }
  return bmp;
}

dad::ArchiveSpec WithAppearance(dad::ArchiveSpec spec, const AppearanceRecord& record) {
  spec.appearance = AppearanceBytes(record);
  return spec;
}

dad::ArchiveSpec PlainSpec() {
  dad::ArchiveSpec spec;
  spec.stubPath = StubPath();
  spec.password = "geheim";
  spec.linkUrl = "https://example.org/download";
  spec.linkCaption = "<<< example.org >>>";
  dad::WriterEntry entry;
  entry.name = "C:\\Docs\\readme.txt";
  entry.content = dad::Bytes{'h', 'e', 'l', 'l', 'o'};
  spec.entries.push_back(entry);
  return WithAppearance(spec, DistinctColors());
}

void WineTest::WriteProgram(const dad::ArchiveSpec& spec) { dad::WriteArchive(spec, ProgramPath()); }

std::string WineTest::StartProgram() {
  const std::string reply = Ask("start " + WindowsPath(ProgramPath()));
  // ADD_FAILURE is non-fatal and the reply is still returned, so the caller can also stop or
  // assert on it.
  if (reply.rfind("error", 0) == 0) ADD_FAILURE() << reply;  // the driver's words, however it is asserted
  return reply;
}

std::string WineTest::OpenWindow(const dad::ArchiveSpec& spec) {
  WriteProgram(spec);
  const std::string started = StartProgram();
  // When the start failed, the driver's error reply is returned instead of waiting for a window.
  if (started.rfind("error", 0) == 0) return started;
  return Ask("window 20000");
}

void WineTest::StartExtraction(const std::string& destination) {
  Ask("type PasswordEdit geheim");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  Ask("click OkButton");
}

std::string WineTest::ExtractExpectingErrorBox(const std::string& destination) {
  StartExtraction(destination);
  const std::string caption = Ask("box 30000");
  // Any other caption, including a timeout reply, is reported back as the result rather than
  // answered.
  if (caption != "DAD Fehler") return "no error box: " + caption;
  const std::string text = Ask("boxtext");
  Ask("answer ok");
  return text;
}

// The folder is given in Wine's form, so it matches paths the program itself reports.
std::string WineTest::ProgramFolder() const { return WindowsPath(folder_.Path()) + "\\"; }

}  // namespace wine
