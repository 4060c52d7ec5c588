// wine_driver: works the extractor's window from outside, for the end-to-end
// tests. Commands come one per line on standard input (or one per argument);
// every command gets exactly one reply line, "ok[ value]" or "error reason".
// Texts in replies are CP1252 bytes with \\, \n, \r and other control bytes
// escaped, so that a reply is always one line; arguments take the same escapes.
// After "unicode", texts both ways are UTF-8 instead (see Driver.h).
//
//   start COMMANDLINE     starts the program               -> ok PID
//   startout FILE|COMMANDLINE  the same, its output to FILE  -> ok PID
//   window [MS]           waits for its visible main window -> ok | error exited CODE
//   exit [MS]             waits for it to end               -> ok CODE
//   quietexit [MS]        the same, and no window or box may show meanwhile
//                         -> ok CODE | error window CLASS | error window shown
//                         (one shown and gone before the window list showed it)
//   shown                 whether it has shown a window other than a message
//                         box since its start, however briefly -> ok 1 | ok 0
//   box [MS]              waits for a message box           -> ok CAPTION
//   boxtext | boxowner    the box's text | main, none or other
//   answer yes|no|ok      presses that button of the box
//   text|rect|style|visible|enabled|progress|weight|passwordchar CONTROL
//   focus                 the control with the keyboard focus -> ok NAME
//   type CONTROL TEXT     types into an edit box
//   replace CONTROL TEXT  selects all of its text and types over it
//   keys TEXT             types TEXT as real key presses, into the focus
//   key CHORD             tab, shift+tab, enter ... as real key presses
//   keydown|keyup CHORD   only the one half of a key press
//   click CONTROL         a real mouse click at the control's centre
//   clickchar CONTROL N   a real click on character N of a rich-text view -> ok X Y
//   spawned EXE [MS]      waits for a child process of that name -> ok PID
//   children              the programs of its child processes
//   pointer X Y           moves the mouse pointer there
//   temp                  the temporary folder Windows programs are given
//   answers N             sends its window one message after the other, each
//                         once the last was answered, until N were answered or
//                         the window is gone -> ok HOW-MANY-WERE-ANSWERED
//   endsession            Windows ends the session: WM_QUERYENDSESSION, then
//                         WM_ENDSESSION (TRUE) sent to its window, or to its
//                         hidden one when it shows none (/S) -> ok
//   screen | sleep MS | kill
//   desktop               Wine's desktop process is up (started by the driver)
//   unicode               texts are UTF-8 from now on -> ok
//
// CONTROL is a name of ui/ControlIds.h or a number. When input ends, the
// program and everything it started are ended.
#include "Driver.h"

#include <commctrl.h>  // after windows.h, which it needs
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>

#include "Escapes.h"
#include "ui/ControlIds.h"

namespace driver {
namespace {

const std::map<std::string, int> kControls = {
    {"MainForm", ids::MainForm},         {"LinkLabel", ids::LinkLabel},
    {"MainPanel", ids::MainPanel},       {"DestinationLabel", ids::DestinationLabel},
    {"StatusLabel", ids::StatusLabel},   {"PasswordLabel", ids::PasswordLabel},
    {"PasswordEdit", ids::PasswordEdit}, {"DestinationEdit", ids::DestinationEdit},
    {"MaskButton", ids::MaskButton},     {"BrowseButton", ids::BrowseButton},
    {"OkButton", ids::OkButton},         {"CancelButton", ids::CancelButton},
    {"LogoBox", ids::LogoBox},           {"ProgressBar", ids::ProgressBar},
    {"InfoView", ids::InfoView},
};

std::string Ok(const std::string& value = "") { return value.empty() ? "ok" : "ok " + value; }
std::string Error(const std::string& reason) { return "error " + reason; }

DWORD Millis(const std::string& arg, DWORD fallback) { return arg.empty() ? fallback : std::stoul(arg); }

std::string ControlName(HWND window) {
  const int id = GetDlgCtrlID(window);
  for (const auto& [name, value] : kControls)
    if (value == id && id != 0) return name;
  return WindowClass(window) + "#" + std::to_string(id);
}

struct Session {
  Target target;

  HWND Control(const std::string& name) const {
    const auto known = kControls.find(name);
    const int id = known != kControls.end() ? known->second : std::stoi(name);
    return FindControl(target, id);
  }

  DWORD Pid() const { return target.process.dwProcessId; }
};

using Handler = std::function<std::string(Session&, const std::string&)>;

// Commands that read one property of a control.
using Reader = std::function<std::string(HWND)>;

// The window's font when it tells it; a label drawn by the program itself may
// not, but it is fitted to its text, so its width tells which weight of the
// program's face it was measured in.
std::string ReadFontWeight(HWND control) {
  LOGFONTA info{};
  const auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  if (font && GetObjectA(font, sizeof info, &info)) return Ok(std::to_string(info.lfWeight));
  RECT client{};
  GetClientRect(control, &client);
  const std::string text = WindowText(control);
  HDC screen = GetDC(nullptr);
  std::string weight = Error("neither normal nor bold");
  for (int candidate : {FW_NORMAL, FW_BOLD}) {
    HFONT face = CreateFontA(0, 0, 0, 0, candidate, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HGDIOBJ old = SelectObject(screen, face);
    SIZE extent{};
    GetTextExtentPoint32A(screen, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, old);
    DeleteObject(face);
    if (extent.cx == client.right) weight = Ok(std::to_string(candidate));
  }
  ReleaseDC(nullptr, screen);
  return weight;
}

const std::map<std::string, Reader> kReaders = {
    {"text", [](HWND c) { return Ok(Escape(WindowText(c))); }},
    {"rect",
     [](HWND c) {
       RECT r{};
       GetWindowRect(c, &r);
       char out[64];
       snprintf(out, sizeof out, "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
       return Ok(out);
     }},
    {"style",
     [](HWND c) {
       char out[16];
       snprintf(out, sizeof out, "0x%08lX", static_cast<unsigned long>(GetWindowLongPtrA(c, GWL_STYLE)));
       return Ok(out);
     }},
    {"visible", [](HWND c) { return Ok(IsWindowVisible(c) ? "1" : "0"); }},
    {"enabled", [](HWND c) { return Ok(IsWindowEnabled(c) ? "1" : "0"); }},
    {"progress", [](HWND c) { return Ok(std::to_string(SendMessageA(c, PBM_GETPOS, 0, 0))); }},
    {"weight", ReadFontWeight},
    {"passwordchar", [](HWND c) { return Ok(std::to_string(SendMessageA(c, EM_GETPASSWORDCHAR, 0, 0))); }},
};

std::string Start(Session& s, const std::string& args) {
  if (!StartProgram(s.target, args)) return Error("cannot start (" + std::to_string(GetLastError()) + ")");
  return Ok(std::to_string(s.Pid()));
}

std::string StartWithOutput(Session& s, const std::string& args) {
  const size_t bar = args.find('|');
  if (bar == std::string::npos) return Error("startout needs FILE|COMMANDLINE");
  if (!StartProgram(s.target, args.substr(bar + 1), args.substr(0, bar)))
    return Error("cannot start (" + std::to_string(GetLastError()) + ")");
  return Ok(std::to_string(s.Pid()));
}

std::string ExitCode(const Session& s) {
  DWORD code = 0;
  GetExitCodeProcess(s.target.process.hProcess, &code);
  return std::to_string(code);
}

std::string WaitWindow(Session& s, const std::string& args) {
  if (PollFor(Millis(args, 10000),
              [&] {
                s.target.main = FindMainWindow(s.Pid());
                return s.target.main || !Running(s.target);
              }) &&
      s.target.main) {
    Settle(s.target);
    return Ok();
  }
  return Running(s.target) ? Error("timeout") : Error("exited " + ExitCode(s));
}

std::string WaitExit(Session& s, const std::string& args) {
  if (!s.target.process.hProcess) return Error("not started");
  if (WaitForSingleObject(s.target.process.hProcess, Millis(args, 10000)) != WAIT_OBJECT_0) return Error("timeout");
  return Ok(ExitCode(s));
}

std::string WaitQuietExit(Session& s, const std::string& args) {
  if (!s.target.process.hProcess) return Error("not started");
  const std::string window = WatchWindowsUntilExit(s.target, Millis(args, 30000));
  if (!window.empty()) return Error("window " + window);
  if (ShowedWindow(s.target)) return Error("window shown");
  if (Running(s.target)) return Error("timeout");
  return Ok(ExitCode(s));
}

std::string Shown(Session& s, const std::string&) {
  if (!s.target.process.hProcess) return Error("not started");
  if (!s.target.windowShown) return Error("not watched");
  return Ok(ShowedWindow(s.target) ? "1" : "0");
}

std::string WaitBox(Session& s, const std::string& args) {
  if (!PollFor(Millis(args, 10000),
               [&] {
                 s.target.box = FindMessageBox(s.Pid());
                 return s.target.box || !Running(s.target);
               }) ||
      !s.target.box)
    return Running(s.target) ? Error("timeout") : Error("exited " + ExitCode(s));
  Sleep(100);  // let the box finish laying out its texts
  return Ok(Escape(WindowText(s.target.box)));
}

std::string BoxText(Session& s, const std::string&) {
  if (!s.target.box || !IsWindow(s.target.box)) return Error("no box");
  return Ok(Escape(WindowText(GetDlgItem(s.target.box, 0xFFFF))));
}

std::string BoxOwner(Session& s, const std::string&) {
  if (!s.target.box || !IsWindow(s.target.box)) return Error("no box");
  const HWND owner = GetWindow(s.target.box, GW_OWNER);
  if (!owner) return Ok("none");
  if (!s.target.main) s.target.main = FindMainWindow(s.Pid());
  return Ok(owner == s.target.main ? "main" : "other " + WindowClass(owner));
}

std::string Answer(Session& s, const std::string& args) {
  const std::map<std::string, int> buttons = {{"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}};
  const auto button = buttons.find(args);
  if (button == buttons.end()) return Error("unknown button");
  if (!s.target.box || !IsWindow(s.target.box)) return Error("no box");
  const HWND item = GetDlgItem(s.target.box, button->second);
  if (!item) return Error("box has no such button");
  PostMessageA(s.target.box, WM_COMMAND, MAKEWPARAM(button->second, BN_CLICKED), reinterpret_cast<LPARAM>(item));
  PollFor(kHangMs, [&] { return !IsWindow(s.target.box); });
  s.target.box = nullptr;
  Settle(s.target);
  return Ok();
}

std::string Focus(Session& s, const std::string&) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(s.target.process.dwThreadId, &info)) return Error("no thread info");
  return Ok(info.hwndFocus ? ControlName(info.hwndFocus) : "none");
}

std::string Type(Session& s, const std::string& args) {
  const size_t space = args.find(' ');
  const HWND edit = s.Control(args.substr(0, space));
  if (!edit) return Error("no such control");
  TypeText(edit, space == std::string::npos ? "" : Unescape(args.substr(space + 1)));
  Settle(s.target);
  return Ok();
}

// Selects the whole text first, as a person does before typing over it.
std::string Replace(Session& s, const std::string& args) {
  const size_t space = args.find(' ');
  const HWND edit = s.Control(args.substr(0, space));
  if (!edit) return Error("no such control");
  SendMessageA(edit, EM_SETSEL, 0, -1);
  TypeText(edit, space == std::string::npos ? "" : Unescape(args.substr(space + 1)));
  if (space == std::string::npos) PostMessageA(edit, WM_CHAR, VK_BACK, 1);
  Settle(s.target);
  return Ok();
}

// Typed characters reach the edit box through the target's own translation of
// each key press, which may wait on its queue in between: the command waits
// until the text in the focus has grown by as much as was typed.
std::string Keys(Session& s, const std::string& args) {
  const std::string text = Unescape(args);
  const auto focusLength = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(s.target.process.dwThreadId, &info) || !info.hwndFocus) return LRESULT{-1};
    return SendMessageA(info.hwndFocus, WM_GETTEXTLENGTH, 0, 0);
  };
  const LRESULT before = focusLength();
  if (before < 0) return Error("nothing has the focus");
  if (!TypeKeys(s.target, text)) return Error("cannot type " + args);
  const LRESULT wanted = before + static_cast<LRESULT>(text.size());
  if (!PollFor(kHangMs, [&] { return focusLength() >= wanted || !Running(s.target); }))
    return Error("the focus took " + std::to_string(focusLength() - before) + " of the characters");
  Settle(s.target);
  return Ok();
}

std::string PressIn(Session& s, const std::string& args, KeyPhase phase) {
  if (!PressKeys(s.target, args, phase)) return Error("cannot press " + args);
  Settle(s.target);
  return Ok();
}

std::string Key(Session& s, const std::string& args) { return PressIn(s, args, KeyPhase::DownAndUp); }
std::string KeyDown(Session& s, const std::string& args) { return PressIn(s, args, KeyPhase::Down); }
std::string KeyUp(Session& s, const std::string& args) { return PressIn(s, args, KeyPhase::Up); }

std::string Click(Session& s, const std::string& args) {
  const HWND control = s.Control(args);
  if (!control) return Error("no such control");
  if (!ClickAt(control)) return Error("cannot click");
  Settle(s.target);
  return Ok();
}

// "clickchar CONTROL N": a click a little inside character N of a rich-text
// view (EM_POSFROMCHAR answers its place in the result when given the index).
std::string ClickChar(Session& s, const std::string& args) {
  const size_t space = args.find(' ');
  const HWND control = s.Control(args.substr(0, space));
  if (!control || space == std::string::npos) return Error("clickchar needs a rich-text view and N");
  const LRESULT place = SendMessageA(control, EM_POSFROMCHAR, std::stoi(args.substr(space + 1)), 0);
  const POINT client{static_cast<short>(LOWORD(place)) + 2, static_cast<short>(HIWORD(place)) + 4};
  if (!ClickAtPoint(control, client)) return Error("cannot click");
  Settle(s.target);
  return Ok(std::to_string(client.x) + " " + std::to_string(client.y));
}

std::string Spawned(Session& s, const std::string& args) {
  const size_t space = args.find(' ');
  const std::string exe = args.substr(0, space);
  std::vector<DWORD> found;
  PollFor(Millis(space == std::string::npos ? "" : args.substr(space + 1), 10000),
          [&] { return !(found = ChildProcesses(s.Pid(), exe)).empty(); });
  return found.empty() ? Error("none") : Ok(std::to_string(found.front()));
}

std::string Pointer(Session& s, const std::string& args) {
  const size_t space = args.find(' ');
  if (space == std::string::npos) return Error("pointer needs X Y");
  SetCursorPos(std::stoi(args.substr(0, space)), std::stoi(args.substr(space + 1)));
  Settle(s.target);
  return Ok();
}

std::string Children(Session& s, const std::string&) {
  std::vector<std::string> names;
  ChildProcesses(s.Pid(), "", &names);
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : " ") + name;
  return Ok(list);
}

std::string TempFolder(Session&, const std::string&) {
  char path[MAX_PATH + 1] = {};
  GetTempPathA(sizeof path, path);
  return Ok(Escape(path));
}

// The program answers a sent message only when it looks at its queue, so the
// longest wait tells how long it kept its window waiting while it worked.
std::string Answers(Session& s, const std::string& args) {
  if (!s.target.main || !IsWindow(s.target.main)) return Error("no window");
  const long wanted = std::stol(args);
  long answered = 0;
  while (answered < wanted) {
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(s.target.main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored)) {
      if (!IsWindow(s.target.main)) break;
      return Error(Running(s.target) ? "no answer within 30 s" : "exited " + ExitCode(s));
    }
    ++answered;
    Sleep(1);
  }
  return Ok(std::to_string(answered));
}

// Sent as Windows sends them, one after the other; the program answers each
// only when it looks at its queue.
std::string EndSession(Session& s, const std::string&) {
  const HWND window = s.target.main && IsWindow(s.target.main) ? s.target.main : FindAnyWindow(s.Pid());
  if (!window) return Error("no window");
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer))
    return Error("no answer to WM_QUERYENDSESSION");
  if (!SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer))
    return Error("no answer to WM_ENDSESSION");
  return Ok();
}

std::string Screen(Session&, const std::string&) {
  return Ok(std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " " + std::to_string(GetSystemMetrics(SM_CYSCREEN)));
}

// Makes sure Wine's desktop process runs, started by this driver if by anyone.
std::string Desktop(Session&, const std::string&) { return IsWindow(GetDesktopWindow()) ? Ok() : Error("no desktop"); }

std::string Pause(Session&, const std::string& args) {
  Sleep(Millis(args, 100));
  return Ok();
}

std::string Kill(Session& s, const std::string&) {
  EndChildren(s.Pid());
  if (Running(s.target)) TerminateProcess(s.target.process.hProcess, 1);
  WaitForSingleObject(s.target.process.hProcess, 5000);
  return Ok();
}

std::string UseUnicode(Session&, const std::string&) {
  unicodeTexts = true;
  return Ok();
}

const std::map<std::string, Handler> kCommands = {
    {"start", Start},
    {"window", WaitWindow},
    {"exit", WaitExit},
    {"box", WaitBox},
    {"boxtext", BoxText},
    {"boxowner", BoxOwner},
    {"answer", Answer},
    {"focus", Focus},
    {"type", Type},
    {"replace", Replace},
    {"key", Key},
    {"keydown", KeyDown},
    {"keyup", KeyUp},
    {"click", Click},
    {"spawned", Spawned},
    {"pointer", Pointer},
    {"children", Children},
    {"temp", TempFolder},
    {"screen", Screen},
    {"sleep", Pause},
    {"desktop", Desktop},
    {"kill", Kill},
    {"keys", Keys},
    {"answers", Answers},
    {"endsession", EndSession},
    {"clickchar", ClickChar},
    {"startout", StartWithOutput},
    {"quietexit", WaitQuietExit},
    {"shown", Shown},
    {"unicode", UseUnicode},
};

std::string Run(Session& session, const std::string& line) {
  const size_t space = line.find(' ');
  const std::string name = line.substr(0, space);
  const std::string args = space == std::string::npos ? "" : line.substr(space + 1);
  try {
    if (const auto command = kCommands.find(name); command != kCommands.end()) return command->second(session, args);
    if (const auto reader = kReaders.find(name); reader != kReaders.end()) {
      const HWND control = session.Control(args);
      return control ? reader->second(control) : Error("no such control " + args);
    }
  } catch (const std::exception& e) {  // a malformed number
    return Error(std::string("bad argument: ") + e.what());
  }
  return Error("unknown command " + name);
}

}  // namespace
}  // namespace driver

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  driver::Session session;
  auto answer = [&](std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) return;
    const std::string reply = driver::Run(session, line) + "\n";
    fwrite(reply.data(), 1, reply.size(), stdout);
    fflush(stdout);
  };
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) answer(argv[i]);
  } else {
    for (std::string line; std::getline(std::cin, line);) answer(line);
  }
  if (session.target.process.hProcess) driver::Kill(session, "");
  return 0;
}
