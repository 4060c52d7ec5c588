// The headless backend's own interface, for tests and for dad: what the program
// asked of the user and shell services, scripted answers to message boxes, and
// events that run when the program pumps its queue.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Shell.h"

namespace platform::headless {

using platform::ShellCall;

struct MessageBoxCall {
  int owner;  // 0 without owner, else 1 + the id of the owner's form
  std::string text;
  std::string caption;
  uint32_t type;
};

struct Record {
  std::vector<MessageBoxCall> messageBoxes;
  std::vector<uint32_t> beeps;
  std::vector<ShellCall> shellCalls;
  int closeRequests = 0;
  // Every call above in order, as short lines ("beep 48", "box <caption>: <text>",
  // "shell <verb> <file> <parameters>", "close"), for tests of sequences.
  std::vector<std::string> events;
};

Record& Recorded();
// Clears the record, the answers, the queue, the folder choice and the ending mark.
void Reset();

// Message boxes take these answers in order; when none is left, IDOK for an OK
// box and IDYES for a Yes/No box. An answer may run an action first (a click
// made while the box is open, for example).
void ScriptAnswer(int answer);
void ScriptAnswer(int answer, std::function<void()> before);

// Runs at the next PumpPendingMessages (or in RunMessageLoop), in order.
void QueueEvent(std::function<void()> event);
// Runs `event` on the n-th call (1-based) of PumpPendingMessages from now.
void QueueEventAtPump(int n, std::function<void()> event);

// The system's session ends (WM_ENDSESSION) now: runs the form's OnEndSession
// and marks the program as ending. The form is destroyed (its OnDestroy
// handlers run) at once, or, when this comes inside a pump, by RunMessageLoop
// once control is back in it.
void EndSession(Control& form);

// What BrowseForFolder answers; empty means the user cancelled.
void SetFolderChoice(const std::string& path);

}  // namespace platform::headless
