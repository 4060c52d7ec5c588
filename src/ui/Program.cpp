#include "ui/Program.h"

#include "platform/Controls.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

int ProgramEntry() {
  platform::InitPlatform();
  TMainForm& form = BuildMainWindow();
  StartupSequence(form);
  platform::RunMessageLoop(*form.MainForm);
  ReleaseMainWindow();
  return 0;
}
