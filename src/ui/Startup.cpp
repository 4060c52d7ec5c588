/*
 * Takes the built, hidden window through its start. StartupSequence resets the per-run state,
 * opens the program's own file, puts ExeFolder in the destination field and clears the logo.
 * DressFromArchive then reads the trailer and, in order, applies the appearance, enters setup mode
 * if asked, loads the logo and info text, sets the link, asks the notice question and appends the
 * about text. A trailer fault or a declined notice returns false.
 */
#include "ui/Startup.h"

#include <vector>

#include "archive/Trailer.h"
#include "archive/FormControls.h"
#include "platform/Controls.h"
#include "platform/Text.h"
#include "ui/Appearance.h"
#include "ui/DefaultLink.h"

namespace {

void EnterSetupMode(TMainForm& form) {
  // Setup mode hides and disables the destination field and its chooser; PasswordEditKeyUp checks
  // Enabled and sends Enter to OK instead.
  for (platform::Control* control : {form.DestinationEdit, form.BrowseButton}) {
    control->SetEnabled(false);
    control->SetVisible(false);
  }
  form.DestinationLabel->SetText(Localized(form, "Installation"));
  form.DestinationLabel->SetBold(true);
}

void LoadLogoAndInfo(TMainForm& form) {
  const std::vector<uint8_t>& logo = form.Trailer.Logo;
  if (!logo.empty()) form.LogoBitmap.LoadFromBytes(logo.data(), logo.size());
  const std::vector<uint8_t>& info = form.Trailer.Info;
  if (!info.empty()) form.InfoView->LoadRichText(std::string(info.begin(), info.end()), true);
}

void SetLink(TMainForm& form) {
  // Each part falls back on its own: an archive with a URL but no caption shows the default
  // caption.
  form.LinkUrl = form.Trailer.LinkUrl.value_or(kDefaultLinkUrl);
  form.LinkCaption = form.Trailer.LinkCaption.value_or(DefaultLinkCaption());
  form.LinkLabel->SetText(platform::ArchiveTextToUtf8(form.LinkCaption));
}

// False when the archive has a notice and the user did not answer Yes.
bool NoticeAccepted(TMainForm& form) {
  const std::optional<std::string>& notice = form.Trailer.Notice;
  if (!notice) return true;
  // Asked with no owner window, because the main window is not shown yet.
  int answer = platform::ShowMessageBox(nullptr, platform::ArchiveTextToUtf8(*notice), Localized(form, "Hinweis"),
                                        platform::kMbYesNo | platform::kMbIconQuestion);
  return answer == platform::kIdYes;
}

void AppendAboutText(TMainForm& form) {
  // Three blank lines separate the archive's info text from the about text that follows it.
  form.InfoView->AppendPlainText("\r\n\r\n\r\n");
  form.InfoView->LoadRichText(AboutText(), false);
  form.InfoView->SetCaret(0);
}

// Reads the trailer into the window; false when the window is to close.
bool DressFromArchive(TMainForm& form) {
  if (ReadTrailer(form) != TTrailerFault::None) return false;
  // Appearance comes before setup mode: it sets Language, which EnterSetupMode's lookup uses, and
  // its destination caption is then replaced by the setup one.
  ApplyAppearance(form, ParseAppearance(form.Trailer.Appearance));
  if (form.Trailer.SetupMode) EnterSetupMode(form);
  LoadLogoAndInfo(form);
  SetLink(form);
  // Asked once the window is dressed but before the about text; a No leaves the hidden window to
  // be released by ProgramEntry.
  if (!NoticeAccepted(form)) return false;
  AppendAboutText(form);
  return true;
}

}  // namespace

std::string AboutText() {
  return std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n") +
         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n" + "\r\n" + "\\par\r\n" + "\\cf2\\ul " +
         kDefaultLinkUrl + "\\cf0\\ulnone\\par\r\n" + "\\fs20\\par\r\n" + "}";
}

bool StartupSequence(TMainForm& form) {
  // Matches the '*' password char that BuildPanelControls sets, so the first mask click shows the
  // text.
  form.PasswordHidden = true;
  form.FailedAttempts = 0;
  OpenArchive(form);
  // ProgramEntry later overwrites this with a /D= folder, after this function returns.
  form.DestinationEdit->SetText(form.ExeFolder);
  form.LogoBitmap.Clear();
  return DressFromArchive(form);
}
