#include "ui/Startup.h"

#include "archive/Trailer.h"
#include "archive/FormControls.h"
#include "platform/Controls.h"
#include "platform/Text.h"
#include "ui/Appearance.h"
#include "ui/DefaultLink.h"

namespace {

void EnterSetupMode(TMainForm& form) {
  for (platform::Control* control : {form.DestinationEdit, form.BrowseButton}) {
    control->SetEnabled(false);
    control->SetVisible(false);
  }
  form.DestinationLabel->SetText(Localized(form, "Installation"));
  form.DestinationLabel->SetBold(true);
}

void LoadLogoAndInfo(TMainForm& form) {
  TMemoryStream logo = ReadLogoBlock(form);
  if (logo.Size() > 0) form.LogoBitmap.LoadFromBytes(logo.Memory(), logo.Bytes().size());
  TMemoryStream info = ReadInfoBlock(form);
  if (info.Size() > 0) form.InfoView->LoadRichText(std::string(info.Bytes().begin(), info.Bytes().end()), true);
}

void SetLink(TMainForm& form) {
  if (!ReadLinkUrl(form)) form.LinkUrl = kDefaultLinkUrl;
  if (!ReadLinkCaption(form)) form.LinkCaption = DefaultLinkCaption();
  form.LinkLabel->SetText(platform::ArchiveTextToUtf8(form.LinkCaption));
}

// False when the archive has a notice and the user did not answer Yes.
bool NoticeAccepted(TMainForm& form) {
  std::optional<std::string> notice = ReadNotice(form);
  if (!notice) return true;
  int answer = platform::ShowMessageBox(nullptr, platform::ArchiveTextToUtf8(*notice), Localized(form, "Hinweis"),
                                        platform::kMbYesNo | platform::kMbIconQuestion);
  return answer == platform::kIdYes;
}

void AppendAboutText(TMainForm& form) {
  form.InfoView->AppendPlainText("\r\n\r\n\r\n");
  form.InfoView->LoadRichText(AboutText(), false);
  form.InfoView->SetCaret(0);
}

// Reads the trailer into the window; false when the window is to close.
bool DressFromArchive(TMainForm& form) {
  TAppearanceBytes appearance = DefaultAppearanceBytes();
  if (!CheckTrailerMagic(form)) return false;
  if (!ReadAppearanceRecord(form, appearance)) return false;
  ApplyAppearance(form, ParseAppearance(appearance));
  if (form.Trailer.SetupMode) EnterSetupMode(form);
  LoadLogoAndInfo(form);
  SetLink(form);
  if (!NoticeAccepted(form)) return false;
  AppendAboutText(form);
  return true;
}

}  // namespace

std::string AboutText() {
  return std::string("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n") +
         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n" +
         "\r\n" +
         "\\par\r\n" +
         "\\cf2\\ul " + kDefaultLinkUrl + "\\cf0\\ulnone\\par\r\n" +
         "\\fs20\\par\r\n" +
         "}";
}

bool StartupSequence(TMainForm& form) {
  form.PasswordHidden = true;
  form.FailedAttempts = 0;
  OpenArchive(form);
  form.DestinationEdit->SetText(form.ExeFolder);
  form.LogoBitmap.Clear();
  return DressFromArchive(form);
}
