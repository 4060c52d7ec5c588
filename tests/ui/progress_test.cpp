/*
 * Tests the progress display that the extraction hooks feed. Percent turns a done/total pair into
 * a truncated percentage. ShowDecryptProgress reads ProgressTotal, CurrentFileName and Language
 * from the form FormRef points at, and writes the status label, the bar and the window caption.
 * The decompression hook is driven by real zlib inflation, with the form's totals set before each
 * read. Each form field a hook reads must therefore be set before the call that reports progress.
 */
#include <zlib.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/headless/system/PathMapping.h"
#include "support/Noise.h"
#include "ui/Progress.h"
#include "WindowFixture.h"

namespace {

struct PercentCase {
  int64_t done, total;
  int expected;
};

// Quotient first, then times 100, each rounded to the 64-bit significand:
// 0.53 and 0.59 land just below, so their products truncate one lower.
const PercentCase kPercents[] = {
    {53, 100, 52},
    {59, 100, 58},
    {29, 100, 29},
    {57, 100, 57},
    {100, 100, 100},
    {0, 100, 0},
    {1, 3, 33},
    {2, 3, 66},
    {INT32_MAX, INT32_MAX, 100},
    {INT32_MAX - 1, INT32_MAX, 99},
    {5, 0, 0},
    {5, -1, 0},
};

// Zero or negative totals give 0 instead of dividing. 1 of 3 gives 33.3 and 2 of 3 gives 66.7,
// both truncated. INT32_MAX - 1 of INT32_MAX stays just below 100, so it gives 99.
TEST(Percent, ExtendedPrecisionTruncated) {
  for (const PercentCase& c : kPercents) {
    SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
    EXPECT_EQ(Percent(c.done, c.total), c.expected);
  }
}

using ProgressTest = WindowTest;

// A count of 0 only names the current step in the status label. An empty CurrentFileName gives the
// initialising text, otherwise the decrypting text with the name, both in the form's language.
TEST_F(ProgressTest, DecryptStartNamesTheFileAndLeavesBarAndCaption) {
  TMainForm& f = Form();
  f.ProgressTotal = 100;
  ShowDecryptProgress(0);
  EXPECT_EQ(f.StatusLabel->Text(), "Initialisierung...");
  f.CurrentFileName = "a.txt";
  ShowDecryptProgress(0);
  EXPECT_EQ(f.StatusLabel->Text(), "Entschl\xC3\xBCssle a.txt");
  f.Language = 1;
  ShowDecryptProgress(0);
  EXPECT_EQ(f.StatusLabel->Text(), "Decrypting a.txt");
  f.CurrentFileName.clear();
  ShowDecryptProgress(0);
  EXPECT_EQ(f.StatusLabel->Text(), "Initializing...");

  EXPECT_EQ(f.ProgressBar->Position(), 0);
  EXPECT_EQ(f.MainForm->Text(), "Ombrix");
}

TEST_F(ProgressTest, DecryptCountsShowTheirPercentage) {
  TMainForm& f = Form();
  f.StatusLabel->SetText("Bitte etwas Geduld...");
  f.ProgressTotal = 200;
  // 106 of 200 is 0.53, which lands just below and truncates to 52, as in the Percent table.
  ShowDecryptProgress(106);
  EXPECT_EQ(f.ProgressBar->Position(), 52);  // 53 % in extended precision
  EXPECT_EQ(f.MainForm->Text(), "52 %");
  ShowDecryptProgress(200);
  EXPECT_EQ(f.ProgressBar->Position(), 100);
  EXPECT_EQ(f.MainForm->Text(), "100 %");
  // Counts above 0 leave the status label as it was.
  EXPECT_EQ(f.StatusLabel->Text(), "Bitte etwas Geduld...");
}

// One event is queued before each call. ran reaching 2 shows that ShowDecryptProgress still pumps
// the queue when it has no total to show.
TEST_F(ProgressTest, NoTotalShowsNothingButStillPumps) {
  TMainForm& f = Form();
  int ran = 0;
  for (int32_t total : {0, -5}) {
    f.ProgressTotal = total;
    platform::headless::QueueEvent([&ran] { ++ran; });
    ShowDecryptProgress(16);
  }
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(f.ProgressBar->Position(), 0);
  EXPECT_EQ(f.MainForm->Text(), "Ombrix");
}

TEST_F(ProgressTest, WithoutAWindowNothingHappens) {
  TMainForm* built = FormRef;
  // With FormRef cleared both calls must return without touching the form. The status label is
  // still empty after the pointer is restored.
  FormRef = nullptr;
  ShowDecryptProgress(0);
  ShowDecryptProgress(5);
  FormRef = built;
  EXPECT_EQ(Form().StatusLabel->Text(), "");
}

// Incompressible bytes, so the compressed data spans several 64 KiB pieces
// and the stream reports several times.
std::vector<uint8_t> Compressed(size_t size) {
  // Fixed seed, so every run compresses the same bytes.
  const std::vector<uint8_t> plain = NoiseVector(size, 12345);
  // compressBound is zlib's worst-case output size. The buffer is cut down to the actual size once
  // compress reports it.
  uLongf packedSize = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> packed(packedSize);
  EXPECT_EQ(compress(packed.data(), &packedSize, plain.data(), static_cast<uLong>(size)), Z_OK);
  packed.resize(packedSize);
  return packed;
}

struct Shown {
  int bar;
  std::string caption, status;
};

// Inflates the whole stream with the display attached, noting what each
// report left on the window.
std::vector<Shown> InflateWithDisplay(TMainForm& f, const std::vector<uint8_t>& packed, int32_t inflatedSize,
                                      int32_t entryPlainSize) {
  // The source is rewound so that the inflater reads the compressed data from its start.
  TMemoryStream source;
  source.Write(packed.data(), static_cast<int32_t>(packed.size()));
  source.SetPosition(0);
  // The bar's total is the compressed size, while EntryPlainSize is the size the entry claims once
  // inflated.
  f.ProgressTotal = static_cast<int32_t>(packed.size());
  f.EntryPlainSize = entryPlainSize;
  std::vector<Shown> shown;
  TDecompressionStream inflater(source);
  // Each report runs the form's hook and then takes a snapshot of what it left on the window.
  inflater.OnProgress = [&](TDecompressionStream& stream) {
    f.Hooks.DecompressProgress(stream);
    shown.push_back({f.ProgressBar->Position(), f.MainForm->Text(), f.StatusLabel->Text()});
  };
  std::vector<uint8_t> buffer(inflatedSize);
  // The whole stream must inflate to exactly inflatedSize bytes.
  EXPECT_EQ(inflater.Read(buffer.data(), inflatedSize), inflatedSize);
  return shown;
}

// The first report shows 0 % with the German decompressing text. Later reports must rise strictly
// and stay below 100, with the caption always equal to the bar value.
TEST_F(ProgressTest, InflatingShowsItsShareOfTheEntry) {
  TMainForm& f = Form();
  f.CurrentFileName = "b.bin";
  const int32_t size = 200000;
  std::vector<Shown> shown = InflateWithDisplay(f, Compressed(size), size, size);

  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0].bar, 0);
  EXPECT_EQ(shown[0].caption, "0 %");
  EXPECT_EQ(shown[0].status, "Dekomprimiere b.bin");
  for (size_t i = 1; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(shown[i].bar, shown[i - 1].bar);
    EXPECT_LT(shown[i].bar, 100);
    EXPECT_EQ(shown[i].caption, std::to_string(shown[i].bar) + " %");
  }
}

TEST_F(ProgressTest, InflatingNeverShowsMoreThanAWholeEntry) {
  TMainForm& f = Form();
  f.Language = 1;
  f.CurrentFileName = "c.bin";
  // An entry that claims to be smaller than what its data inflates to.
  std::vector<Shown> shown = InflateWithDisplay(f, Compressed(200000), 200000, 1000);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0].status, "Decompressing c.bin");
  EXPECT_EQ(shown.back().bar, 100);
  EXPECT_EQ(shown.back().caption, "100 %");
}

}  // namespace
