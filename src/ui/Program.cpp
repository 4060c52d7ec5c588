#include "ui/Program.h"

#include "base/LocalizedText.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/Process.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"
#include "ui/Switches.h"
#include "ui/Unattended.h"

namespace {

void ShowSwitchesHelp(bool silent) {
  const uint8_t language = PackageLanguage();
  const std::string help = SwitchesHelp(language);
  if (silent) {
    // No box with /S: the list goes where the run's lines go.
    platform::WriteConsoleLine(Cp1252ToUtf8(help));
    return;
  }
  platform::ShowMessageBox(nullptr, help, LocalizedText(language, "Hinweis"), platform::kMbOk);
}

}  // namespace

int ProgramEntry() {
  platform::InitPlatform();
  const TSwitches switches = ParseSwitches(platform::CommandLine());
  if (switches.Help) {
    ShowSwitchesHelp(switches.Silent);
    return 0;
  }
  if (switches.Silent) return RunUnattended(switches);
  TMainForm& form = BuildMainWindow();
  // A window that is not to stay is never shown: it goes unseen with the form.
  if (StartupSequence(form)) {
    // Only the field's text: the window behaves as it does for a typed folder.
    if (switches.Destination) form.DestinationEdit->SetText(*switches.Destination);
    platform::RunMessageLoop(*form.MainForm);
  }
  ReleaseMainWindow();
  return 0;
}
