// The password prompt on a real terminal: no echo while typing, and the echo
// comes back even when the user ends dad with Ctrl-C at the prompt.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "dad/cli/Dad.h"
#include "support/ArchiveFixture_native.h"
#include "support/TempFolder.h"

namespace {

bool Echoes(int terminal) {
  termios settings;
  return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

TEST(PasswordPrompt, CtrlCAtThePromptGivesTheEchoBack) {
  TempFolder folder;
  const std::string archive = folder.File("archive.exe");
  dad::WriteArchive(FullArchiveSpec(), archive);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string program = "dad", command = "test";
    std::string path = archive;
    char* argv[] = {program.data(), command.data(), path.data(), nullptr};
    _exit(dad::RunDad(3, argv, std::cout, std::cerr));
  }
  // The prompt is up once the echo is off; dad waits there for input, so a
  // dad that ends first never turned it off.
  int status = 0;
  while (Echoes(terminal)) {
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "dad ended without turning the echo off";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const char ctrlC = 3;
  ASSERT_EQ(write(terminal, &ctrlC, 1), 1);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  EXPECT_TRUE(Echoes(terminal));
  close(terminal);
}

}  // namespace
