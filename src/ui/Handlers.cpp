/*
 * Bodies of the window's event handlers, all working on the one TMainForm that BuildMainWindow
 * attached them to. OK runs an extraction inside the click, and Cancel either sets AbortRequested
 * during that run or closes the window. Enter in an edit moves the focus along from password to
 * destination or OK, and from destination to browse. The session's end sets SessionEnding and
 * AbortRequested before the window goes. The logo's place comes from PlaceLogo, which uses only
 * the sizes of the box and the bitmap.
 */
#include "ui/Handlers.h"

#include "archive/Entries.h"
#include "archive/Run.h"
#include "archive/FormControls.h"
#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/Text.h"

namespace {

// Virtual-key code of Enter as OnKeyUp reports it.
constexpr int kEnterKey = 13;

}  // namespace

void OkButtonClick(TMainForm& form) {
  // Only emptiness is checked here.
  if (form.PasswordEdit->Text().empty()) {
    platform::ShowMessageBox(form.MainForm, Localized(form, "Sie m\xFCssen ein Passwort eingeben!"),
                             form.MainForm->Text(), platform::kMbOk | platform::kMbSetForeground);
    form.PasswordEdit->SetFocus();
    return;
  }
  form.ProgressBar->SetVisible(true);
  RunExtraction(form);
}

void CancelButtonClick(TMainForm& form) {
  std::string abortCaption = Localized(form, "Abbruch");
  // In a language the table does not know every caption is empty, so the
  // caption cannot tell an abort from an exit; a running extraction can.
  bool captionedForAbort = form.CancelButton->Text() == abortCaption || abortCaption == Localized(form, "Beenden");
  // Only a running extraction is aborted; outside one a click exits, whatever
  // the caption says.
  if (captionedForAbort && form.RunInProgress) {
    form.AbortRequested = true;
  } else {
    platform::PostCloseRequest(*form.MainForm);
  }
}

void BrowseButtonClick(TMainForm& form) {
  std::string path;
  if (!platform::BrowseForFolder(form.FolderDialog, &path)) return;
  // Destination changes only through the chooser here; a folder typed into the edit is not copied
  // into it by this handler.
  form.Destination = path;
  form.DestinationEdit->SetText(form.Destination);
}

void MaskButtonClick(TMainForm& form) {
  // PasswordHidden holds the state before the click: true gives '\0', which shows the text, and
  // then the flag flips.
  form.PasswordEdit->SetPasswordChar(form.PasswordHidden ? '\0' : '*');
  form.PasswordHidden = !form.PasswordHidden;
  form.PasswordEdit->Invalidate();
}

void LinkLabelClick(TMainForm& form) {
  // LinkUrl is kept in the archive's text form and is converted to UTF-8 only when it is opened.
  platform::ShellOpen("open", platform::ArchiveTextToUtf8(form.LinkUrl), "", "", platform::kShow);
}

void InfoViewLinkClick(const std::string& link) { platform::ShellOpen("open", link, "", "", platform::kShow); }

void PasswordEditKeyUp(TMainForm& form, int key) {
  if (key != kEnterKey) return;
  if (form.DestinationEdit->Enabled()) {
    form.DestinationEdit->SetFocus();
    return;
  }
  // Setup mode: no destination to type.
  form.OkButton->SetFocus();
  platform::PumpPaintMessages(*form.MainForm);
}

void DestinationEditKeyUp(TMainForm& form, int key) {
  if (key != kEnterKey) return;
  form.BrowseButton->SetFocus();
  platform::PumpPaintMessages(*form.MainForm);
}

void MainFormDestroy(TMainForm& form) { form.ArchiveStream.reset(); }

void MainFormEndSession(TMainForm& form) {
  form.SessionEnding = true;
  form.AbortRequested = true;
  RemoveOpenPartFile(form);
}

LogoPlacement PlaceLogo(int boxWidth, int boxHeight, int logoWidth, int logoHeight) {
  LogoPlacement placement;
  // With the 385 x 185 box, a 300 x 100 logo lands unscaled at (85, 0). A 300 x 200 logo also
  // takes this branch because the box is wider. A 400 x 200 logo is stretched over (0, 0, 385,
  // 185).
  if (boxWidth > logoWidth || boxHeight > logoHeight) {
    placement.target = {boxWidth - logoWidth, 0, logoWidth, logoHeight};
  } else if (boxWidth < logoWidth || boxHeight < logoHeight) {
    placement.stretch = true;
    placement.target = {0, 0, boxWidth, boxHeight};
  } else {
    // Reached only when both sizes are equal, so both offsets come out 0 and the target is the box
    // itself.
    placement.target = {boxWidth / 2 - logoWidth / 2, boxHeight / 2 - logoHeight / 2, logoWidth, logoHeight};
  }
  return placement;
}

void LogoBoxPaint(TMainForm& form, platform::Canvas& canvas) {
  const platform::Bitmap& logo = form.LogoBitmap;
  // Nothing to draw until a trailer supplies a logo; StartupSequence clears the bitmap first.
  if (logo.Empty()) return;
  platform::Rect box = form.LogoBox->Bounds();
  LogoPlacement placement = PlaceLogo(box.width, box.height, logo.Width(), logo.Height());
  if (placement.stretch) {
    canvas.StretchDraw(logo, placement.target);
  } else {
    // Draw takes only the corner; the size drawn is the bitmap's own.
    canvas.Draw(logo, placement.target.left, placement.target.top);
  }
}
