// The main window as startup builds it. kControls is the window's layout
// table: each control's id, kind, parent, place and look, kept apart from
// ui/MainWindow.cpp so that a control moved or restyled there fails here by
// name.
#include <vector>

#include "ui/ControlIds.h"
#include "ui/Progress.h"
#include "WindowFixture.h"

namespace {

using platform::Align;
using platform::Control;
using platform::ControlKind;
using platform::Rect;
using platform::SystemColor;

// The panel colour expected on most controls in the layout table below.
constexpr platform::ColorValue kPanel = 0xC0DCC0;

// One expected control per row. field points into TMainForm, and the six flags follow in the order
// autoSize, bold, transparent, border, tabStop, visible.
struct ExpectedControl {
  const char* name;
  Control* TMainForm::*field;
  int id;
  ControlKind kind;
  int parentId;
  Rect bounds;
  Align align;
  bool autoSize, bold, transparent, border, tabStop, visible;
  platform::ColorValue color;
  const char* text;
};

// Fitted labels keep width 0 headless: their extent is the native label's.
// clang-format off
const ExpectedControl kControls[] = {
    {"LinkLabel", &TMainForm::LinkLabel, ids::LinkLabel, ControlKind::ShadowLabel, ids::MainForm, {0, 0, 0, 40}, Align::Top, false, false, false, true, false, true, SystemColor(26), "<<< ombrix.example >>>"},
    {"MainPanel", &TMainForm::MainPanel, ids::MainPanel, ControlKind::GradientPanel, ids::MainForm, {0, 0, 0, 0}, Align::Client, false, false, false, false, false, true, kPanel, ""},
    {"DestinationLabel", &TMainForm::DestinationLabel, ids::DestinationLabel, ControlKind::Label, ids::MainPanel, {16, 96, 0, 22}, Align::None, true, true, true, true, false, true, kPanel, "Zielverzeichnis:"},
    {"StatusLabel", &TMainForm::StatusLabel, ids::StatusLabel, ControlKind::Label, ids::MainPanel, {16, 152, 209, 22}, Align::None, false, false, true, true, false, true, kPanel, ""},
    {"PasswordLabel", &TMainForm::PasswordLabel, ids::PasswordLabel, ControlKind::Label, ids::MainPanel, {16, 16, 0, 22}, Align::None, true, true, true, true, false, true, kPanel, "Passwort:"},
    {"PasswordEdit", &TMainForm::PasswordEdit, ids::PasswordEdit, ControlKind::Edit, ids::MainPanel, {16, 40, 209, 22}, Align::None, false, false, false, false, true, true, kPanel, ""},
    {"DestinationEdit", &TMainForm::DestinationEdit, ids::DestinationEdit, ControlKind::Edit, ids::MainPanel, {16, 120, 209, 22}, Align::None, false, false, false, false, true, true, SystemColor(5), ""},
    {"MaskButton", &TMainForm::MaskButton, ids::MaskButton, ControlKind::FlatButton, ids::MainPanel, {232, 40, 25, 22}, Align::None, false, false, false, true, true, true, kPanel, "*"},
    {"BrowseButton", &TMainForm::BrowseButton, ids::BrowseButton, ControlKind::FlatButton, ids::MainPanel, {232, 120, 25, 22}, Align::None, false, false, false, true, true, true, kPanel, "..."},
    {"OkButton", &TMainForm::OkButton, ids::OkButton, ControlKind::FlatButton, ids::MainPanel, {544, 200, 105, 73}, Align::None, false, true, false, true, true, true, kPanel, "OK"},
    {"CancelButton", &TMainForm::CancelButton, ids::CancelButton, ControlKind::FlatButton, ids::MainPanel, {544, 304, 105, 81}, Align::None, false, true, false, true, true, true, kPanel, "Abbruch"},
    {"LogoBox", &TMainForm::LogoBox, ids::LogoBox, ControlKind::PaintBox, ids::MainPanel, {264, 8, 385, 185}, Align::None, false, false, false, true, false, true, kPanel, ""},
    {"ProgressBar", &TMainForm::ProgressBar, ids::ProgressBar, ControlKind::ProgressBar, ids::MainPanel, {16, 176, 241, 17}, Align::None, false, false, false, false, false, false, kPanel, ""},
    {"InfoView", &TMainForm::InfoView, ids::InfoView, ControlKind::RichView, ids::MainPanel, {16, 200, 513, 185}, Align::None, false, false, false, false, false, true, SystemColor(5), ""},
};
// clang-format on

using MainWindowTest = WindowTest;

TEST_F(MainWindowTest, EveryControlStandsWhereAndAsBuilt) {
  for (const ExpectedControl& e : kControls) {
    SCOPED_TRACE(e.name);
    // An ASSERT inside the loop ends the whole test, so a missing control stops it before it is
    // dereferenced.
    Control* control = Form().*e.field;
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Id(), e.id);
    EXPECT_EQ(control->Kind(), e.kind);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent()->Id(), e.parentId);
    Rect r = control->Bounds();
    EXPECT_EQ(r.left, e.bounds.left);
    EXPECT_EQ(r.top, e.bounds.top);
    EXPECT_EQ(r.width, e.bounds.width);
    EXPECT_EQ(r.height, e.bounds.height);
    EXPECT_EQ(control->GetAlign(), e.align);
    EXPECT_EQ(control->AutoSize(), e.autoSize);
    EXPECT_EQ(control->Bold(), e.bold);
    EXPECT_EQ(control->Transparent(), e.transparent);
    EXPECT_EQ(control->Border(), e.border);
    EXPECT_EQ(control->TabStop(), e.tabStop);
    EXPECT_EQ(control->Visible(), e.visible);
    EXPECT_EQ(control->Color(), e.color);
    // The font colour is the same for every control, so it is not a column of the table.
    EXPECT_EQ(control->FontColor(), SystemColor(8));
    EXPECT_EQ(control->Text(), e.text);
  }
}

// Walks the tree depth first, each control before its children and the children in the order
// Children() gives. Only controls with TabStop set are appended.
void CollectTabStops(const Control& control, std::vector<int>& ids) {
  if (control.TabStop()) ids.push_back(control.Id());
  for (const auto& child : control.Children()) CollectTabStops(*child, ids);
}

TEST_F(MainWindowTest, TabStopsAreTheEditsThenTheButtonsInCreationOrder) {
  std::vector<int> tabStops;
  CollectTabStops(*Form().MainForm, tabStops);
  // Labels, panels, LogoBox, ProgressBar and InfoView are absent because their table rows have
  // tabStop false.
  EXPECT_EQ(tabStops, (std::vector<int>{ids::PasswordEdit, ids::DestinationEdit, ids::MaskButton, ids::BrowseButton,
                                        ids::OkButton, ids::CancelButton}));
}

TEST_F(MainWindowTest, FormIsCentredWithoutMaximizeBox) {
  Control& main = *Form().MainForm;
  // FormRef must point at the form the fixture built; the progress procedures reach the window
  // through it.
  EXPECT_EQ(FormRef, &Form());
  EXPECT_EQ(main.Kind(), ControlKind::Form);
  EXPECT_EQ(main.Id(), ids::MainForm);
  EXPECT_EQ(main.Parent(), nullptr);
  EXPECT_EQ(main.Text(), "Ombrix");
  EXPECT_FALSE(main.MaximizeBox());
  EXPECT_TRUE(main.DoubleBuffered());
  // The headless screen is 1024 x 768: (1024 - 672) / 2, (768 - 453) / 2 rounded down.
  Rect r = main.Bounds();
  // 1024 - 672 = 352, halved to 176; 768 - 453 = 315, halved to 157 after dropping the half.
  EXPECT_EQ(r.left, 176);
  EXPECT_EQ(r.top, 157);
  EXPECT_EQ(r.width, 672);
  EXPECT_EQ(r.height, 453);
}

TEST_F(MainWindowTest, KindSpecificSettings) {
  TMainForm& f = Form();
  // The folder dialog is titled in German because the window is built with German texts before any
  // archive is read.
  EXPECT_EQ(f.FolderDialog.title, "Bitte Zielverzeichnis ausw\xC3\xA4hlen");
  EXPECT_EQ(f.FolderDialog.owner, f.MainForm);

  EXPECT_EQ(f.LinkLabel->ShadowDepth(), 1);
  EXPECT_EQ(f.LinkLabel->ShadowColor(), 0xFFFFFFu);
  EXPECT_EQ(f.LinkLabel->HorizontalAlign(), platform::TextAlign::Center);
  EXPECT_EQ(f.LinkLabel->VerticalTextAlign(), platform::VerticalAlign::Top);
  EXPECT_EQ(f.MainPanel->GradientTop(), 0xFF0000u);
  EXPECT_EQ(f.MainPanel->GradientBottom(), 0x800000u);
  EXPECT_EQ(f.PasswordEdit->PasswordChar(), '*');
  EXPECT_EQ(f.DestinationEdit->PasswordChar(), '\0');
  // All four buttons share the flat look and the one-pixel shift of their caption in both
  // directions.
  for (Control* button : {f.MaskButton, f.BrowseButton, f.OkButton, f.CancelButton}) {
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->CaptionShiftX(), 1);
    EXPECT_EQ(button->CaptionShiftY(), 1);
  }
  EXPECT_EQ(f.ProgressBar->BarColor(), 0xFFFBF0u);
  EXPECT_EQ(f.ProgressBar->Position(), 0);
  for (Control* buffered : {f.LinkLabel, f.MainPanel, f.LogoBox}) EXPECT_TRUE(buffered->DoubleBuffered());
}

// The handlers are reached through the events in the handler tests; the
// progress procedures are not events, so their wiring is checked here.
TEST_F(MainWindowTest, ProgressDisplayIsHandedToTheExtraction) {
  // The decrypt hook is compared by address. The decompression hook is only checked for being set;
  // the progress tests drive it through a real TDecompressionStream.
  EXPECT_EQ(Form().Hooks.DecryptProgress, &ShowDecryptProgress);
  EXPECT_TRUE(Form().Hooks.DecompressProgress);
}

}  // namespace
