/*
 * Builds the single main window in a fixed order. First the form, then the link label and the
 * gradient panel, then the panel's controls, then the event handlers and progress hooks. Only
 * after that come the native windows, the folder dialog's owner and the centring. The TMainForm
 * lives in builtForm, and FormRef points to it for the progress callbacks; ReleaseMainWindow
 * clears FormRef before destroying the form. Every control is added with its id from ControlIds.h,
 * so a test driver can find it.
 */
#include "ui/MainWindow.h"

#include <memory>

#include "archive/LogoBox.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "ui/ControlIds.h"
#include "ui/DefaultLink.h"
#include "ui/Handlers.h"
#include "ui/Progress.h"

using platform::Align;
using platform::Control;
using platform::ControlKind;
using platform::SystemColor;

namespace {

// Sole owner of the built form; FormRef and the lambdas from AttachHandlers all refer to the
// object it holds.
std::unique_ptr<TMainForm> builtForm;

constexpr int kFormWidth = 672, kFormHeight = 453;
constexpr int kDefaultHeight = 22;  // the framework's height of edits, labels and buttons
constexpr platform::ColorValue kPanelColor = 0xC0DCC0;

void BuildForm(TMainForm& form) {
  // MainFormOwner owns the top-level control, and MainForm is the non-owning pointer to it that
  // the rest of the code uses; every other control is added beneath it.
  form.MainFormOwner = std::make_unique<Control>(ControlKind::Form, nullptr, ids::MainForm);
  Control& main = *form.MainFormOwner;
  form.MainForm = &main;
  main.SetText("Ombrix");
  main.SetBounds(180, 154, kFormWidth, kFormHeight);
  main.SetDoubleBuffered(true);
  main.SetMaximizeBox(false);
  // The title is written in CP1252 escapes and is converted to UTF-8 for the dialog.
  form.FolderDialog.title = Cp1252ToUtf8("Bitte Zielverzeichnis ausw\xE4hlen");
}

void BuildLinkAndPanel(TMainForm& form) {
  // Aligned to the top at 40 pixels high, while the panel below is aligned to the client area and
  // fills what the link leaves.
  Control& link = *form.MainForm->Add(ControlKind::ShadowLabel, ids::LinkLabel);
  form.LinkLabel = &link;
  link.SetText(DefaultLinkCaption());
  link.SetAlign(Align::Top);
  link.SetBounds(0, 0, 0, 40);  // the width follows the client area
  // These link colours and the shadow colour below are starting values only; ApplyAppearance
  // replaces them from the record.
  link.SetColor(SystemColor(platform::kColorHotLight));
  link.SetTextAlign(platform::TextAlign::Center, platform::VerticalAlign::Top);
  link.SetDoubleBuffered(true);
  link.SetShadow(1, 0xFFFFFF);

  Control& panel = *form.MainForm->Add(ControlKind::GradientPanel, ids::MainPanel);
  form.MainPanel = &panel;
  // Replaced by the record's two gradient colours in ApplyAppearance.
  panel.SetGradient(0xFF0000, 0x800000);
  panel.SetAlign(Align::Client);
  panel.SetBorder(false);
  panel.SetTabStop(false);
  panel.SetColor(kPanelColor);
  panel.SetDoubleBuffered(true);
}

// A label as wide as its text, or of the edits' width; in bold or not.
enum class LabelWidth { Fitted, Fixed };
enum class Weight { Normal, Bold };

// Fitted labels get width 0 and AutoSize, so their width follows the text. Fixed ones are 209
// wide, the width AddEdit gives the edits.
Control* AddLabel(TMainForm& form, int id, const char* text, int left, int top, LabelWidth width, Weight weight) {
  Control* label = form.MainPanel->Add(ControlKind::Label, id);
  const bool fitted = width == LabelWidth::Fitted;
  label->SetText(text);
  label->SetBounds(left, top, fitted ? 0 : 209, kDefaultHeight);
  label->SetAutoSize(fitted);
  if (weight == Weight::Bold) label->SetBold(true);
  label->SetTransparent(true);
  return label;
}

// Every edit sits at x 16, 209 wide, at the default height; only its top and background differ.
Control* AddEdit(TMainForm& form, int id, int top, platform::ColorValue color) {
  Control* edit = form.MainPanel->Add(ControlKind::Edit, id);
  edit->SetBounds(16, top, 209, kDefaultHeight);
  edit->SetBorder(false);
  edit->SetColor(color);
  return edit;
}

Control* AddButton(TMainForm& form, int id, const char* caption, platform::Rect r, Weight weight) {
  Control* button = form.MainPanel->Add(ControlKind::FlatButton, id);
  button->SetText(caption);
  button->SetBounds(r.left, r.top, r.width, r.height);
  if (weight == Weight::Bold) button->SetBold(true);
  button->SetFlat(true, 1, 1);
  return button;
}

// The order of creation is the tab order and decides which control takes over
// the panel's colour and font.
void BuildPanelControls(TMainForm& form) {
  form.DestinationLabel =
      AddLabel(form, ids::DestinationLabel, "Zielverzeichnis:", 16, 96, LabelWidth::Fitted, Weight::Bold);
  form.StatusLabel = AddLabel(form, ids::StatusLabel, "", 16, 152, LabelWidth::Fixed, Weight::Normal);
  form.PasswordLabel = AddLabel(form, ids::PasswordLabel, "Passwort:", 16, 16, LabelWidth::Fitted, Weight::Bold);
  // The password edit starts in the panel's colour and the destination edit in the system window
  // colour; ApplyAppearance sets both from the record.
  form.PasswordEdit = AddEdit(form, ids::PasswordEdit, 40, kPanelColor);
  form.PasswordEdit->SetPasswordChar('*');
  form.DestinationEdit = AddEdit(form, ids::DestinationEdit, 120, SystemColor(platform::kColorWindow));
  form.MaskButton = AddButton(form, ids::MaskButton, "*", {232, 40, 25, kDefaultHeight}, Weight::Normal);
  // Showing the password leaves the focus where the user types.
  form.MaskButton->SetFocusOnClick(false);
  form.BrowseButton = AddButton(form, ids::BrowseButton, "...", {232, 120, 25, kDefaultHeight}, Weight::Normal);
  form.OkButton = AddButton(form, ids::OkButton, "OK", {544, 200, 105, 73}, Weight::Bold);
  // CancelButtonClick compares this caption with the localized "Abbruch". ApplyAppearance replaces
  // it with the localized "Beenden", so the two texts differ in any language the table knows.
  form.CancelButton = AddButton(form, ids::CancelButton, "Abbruch", {544, 304, 105, 81}, Weight::Bold);

  form.LogoBox = form.MainPanel->Add(ControlKind::PaintBox, ids::LogoBox);
  // Sized by the LogoBox constants, so a logo of exactly that size takes PlaceLogo's equal-size
  // branch, unscaled at (0, 0).
  form.LogoBox->SetBounds(264, 8, kLogoBoxWidth, kLogoBoxHeight);
  form.LogoBox->SetDoubleBuffered(true);

  form.ProgressBar = form.MainPanel->Add(ControlKind::ProgressBar, ids::ProgressBar);
  form.ProgressBar->SetBounds(16, 176, 241, 17);
  // Stays hidden until OkButtonClick shows it for a run.
  form.ProgressBar->SetVisible(false);
  form.ProgressBar->SetBarColor(0xFFFBF0);

  form.InfoView = form.MainPanel->Add(ControlKind::RichView, ids::InfoView);
  form.InfoView->SetBounds(16, 200, 513, 185);
  form.InfoView->SetBorder(false);
  form.InfoView->SetTabStop(false);
  form.InfoView->SetColor(SystemColor(platform::kColorWindow));
}

void AttachHandlers(TMainForm& form) {
  // Each lambda captures the form by reference. The controls that hold these lambdas are owned
  // through the form, so the two are destroyed together.
  form.MainForm->OnDestroy = [&form] { MainFormDestroy(form); };
  form.MainForm->OnEndSession = [&form] { MainFormEndSession(form); };
  form.LinkLabel->OnClick = [&form] { LinkLabelClick(form); };
  form.PasswordEdit->OnKeyUp = [&form](int key) { PasswordEditKeyUp(form, key); };
  form.DestinationEdit->OnKeyUp = [&form](int key) { DestinationEditKeyUp(form, key); };
  form.MaskButton->OnClick = [&form] { MaskButtonClick(form); };
  form.BrowseButton->OnClick = [&form] { BrowseButtonClick(form); };
  form.OkButton->OnClick = [&form] { OkButtonClick(form); };
  form.CancelButton->OnClick = [&form] { CancelButtonClick(form); };
  form.LogoBox->OnPaint = [&form](platform::Canvas& canvas) { LogoBoxPaint(form, canvas); };
  // Needs no form: the clicked link is opened as given.
  form.InfoView->OnLinkClick = [](const std::string& link) { InfoViewLinkClick(link); };
  // Plain functions with no context; they reach the form through FormRef, which BuildMainWindow
  // set before calling this.
  form.Hooks.DecryptProgress = ShowDecryptProgress;
  form.Hooks.DecompressProgress = ShowDecompressProgress;
}

}  // namespace

TMainForm& BuildMainWindow() {
  // Any earlier form is destroyed first, with FormRef cleared before it, so FormRef never points
  // at a destroyed form.
  ReleaseMainWindow();
  builtForm = std::make_unique<TMainForm>();
  TMainForm& form = *builtForm;
  // Set before any control exists, so the progress hooks can reach the form as soon as they are
  // attached.
  FormRef = &form;
  BuildForm(form);
  BuildLinkAndPanel(form);
  BuildPanelControls(form);
  AttachHandlers(form);
  // Native windows for the whole tree are created only once every control, property and handler is
  // in place.
  platform::CreateWindows(*form.MainForm);
  form.FolderDialog.owner = form.MainForm;
  platform::CenterOnScreen(*form.MainForm);
  return form;
}

void ReleaseMainWindow() {
  // Cleared before the reset, so a progress callback running during destruction finds null in
  // ShownForm rather than a dying form.
  FormRef = nullptr;
  builtForm.reset();
}
