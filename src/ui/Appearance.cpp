/*
 * Dresses the built window from one appearance record. Each control's background, text, shadow or
 * gradient colour is copied from its field in the record, and the progress bar is reset to 0. Then
 * Language is set, and only after that are the four captions looked up through Localized, so they
 * come in the record's language.
 */
#include "ui/Appearance.h"

#include "archive/FormControls.h"
#include "platform/Controls.h"

namespace {

// Background first, then text colour; used for the two edits and four buttons, whose record fields
// come in such pairs.
void SetColors(platform::Control& control, platform::ColorValue back, platform::ColorValue text) {
  control.SetColor(back);
  control.SetFontColor(text);
}

}  // namespace

void ApplyAppearance(TMainForm& form, const AppearanceRecord& record) {
  // The form's own background takes the gradient's top colour, the same colour the panel starts
  // with further down.
  form.MainForm->SetColor(record.GradientTopColor);
  form.LinkLabel->SetColor(record.LinkBackColor);
  // Keeps the label's current shadow depth (1 from BuildLinkAndPanel) and changes only its colour.
  form.LinkLabel->SetShadow(form.LinkLabel->ShadowDepth(), record.LinkShadowColor);
  form.LinkLabel->SetFontColor(record.LinkTextColor);
  form.PasswordLabel->SetFontColor(record.PasswordLabelColor);
  SetColors(*form.PasswordEdit, record.PasswordBackColor, record.PasswordTextColor);
  form.DestinationLabel->SetFontColor(record.DestinationLabelColor);
  SetColors(*form.DestinationEdit, record.DestinationBackColor, record.DestinationTextColor);
  form.StatusLabel->SetFontColor(record.StatusTextColor);
  form.MainPanel->SetGradient(record.GradientTopColor, record.GradientBottomColor);
  form.InfoView->SetColor(record.InfoBackColor);
  form.ProgressBar->SetBarColor(record.ProgressColor);
  form.ProgressBar->SetPosition(0);
  SetColors(*form.BrowseButton, record.BrowseBackColor, record.BrowseTextColor);
  SetColors(*form.MaskButton, record.MaskBackColor, record.MaskTextColor);
  SetColors(*form.OkButton, record.OkBackColor, record.OkTextColor);
  SetColors(*form.CancelButton, record.CancelBackColor, record.CancelTextColor);

  // Set before the captions below, and before StartupSequence's setup mode, which both look texts
  // up through Localized with this form.
  form.Language = record.LanguageCode;
  form.PasswordLabel->SetText(Localized(form, "Passwort:"));
  form.DestinationLabel->SetText(Localized(form, "Zielverzeichnis"));
  form.OkButton->SetText(Localized(form, "OK"));
  form.CancelButton->SetText(Localized(form, "Beenden"));
}
