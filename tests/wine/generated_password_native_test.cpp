// A package made by dad pack --generate-password opens in the window with the
// password dad showed, typed key by key as a person types it.
#include <gtest/gtest.h>

#include "dad/cli/PasswordStrength.h"
#include "dad/DadTestSupport.h"
#include "wine/WineHost.h"
#include "wine/WineTest.h"

namespace wine {
namespace {

class GeneratedPassword : public WineTest {};

TEST_F(GeneratedPassword, TheShownPasswordExtractsInTheWindow) {
  dadtest::WriteFile(folder_.File("in/Docs/readme.txt"), "from dad");
  const dadtest::CurrentFolder inFolder(folder_.Path());  // stored as C:\in\Docs\readme.txt
  const dadtest::DadResult packed =
      dadtest::RunDad({"pack", "-o", ProgramPath(), "--stub", StubPath(), "--generate-password", "-q", "in"});
  ASSERT_EQ(packed.status, 0) << packed.err;
  const std::string prefix = "dad: the generated password, shown this once: ";
  ASSERT_EQ(packed.err.rfind(prefix, 0), 0u) << packed.err;
  const std::string password = packed.err.substr(prefix.size(), dad::kGeneratedPasswordLength);

  ASSERT_NE(StartProgram().rfind("error", 0), 0u);
  ASSERT_EQ(Ask("window 20000"), "");
  const std::string destination = folder_.File("ziel");
  EXPECT_EQ(Ask("type PasswordEdit " + Escape(password)), "");
  Ask("replace DestinationEdit " + Escape(WindowsPath(destination)));
  EXPECT_EQ(Ask("click OkButton"), "");
  EXPECT_NE(Ask("spawned explorer.exe 30000").rfind("error", 0), 0u) << "no explorer: the password was refused";
  EXPECT_EQ(Ask("exit 30000"), "0");
  EXPECT_EQ(dadtest::ReadFile(destination + "/in/Docs/readme.txt"), "from dad");
}

}  // namespace
}  // namespace wine
