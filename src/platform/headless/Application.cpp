// The headless application services: no windows, a queue of events that the
// pumps run, and a record of every user and shell service the program asked for.
#include <deque>
#include <map>

#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/headless/Headless.h"

namespace platform {

namespace {

struct QueuedEvent {
  std::function<void()> run;
  bool quit = false;
};

struct Answer {
  int code;
  std::function<void()> before;
};

struct State {
  headless::Record record;
  std::deque<QueuedEvent> queue;
  std::multimap<int, std::function<void()>> atPump;
  std::deque<Answer> answers;
  std::string folderChoice;
  int pumps = 0;
  int pumpDepth = 0;
  bool ending = false;
  bool destroyed = false;  // the form, at the end of the session
};

State& S() {
  static State state;
  return state;
}

void Note(const std::string& line) { S().record.events.push_back(line); }

// Shell calls come from the system layer; they are recorded in order with the rest.
const bool kShellCallsRecorded =
    (OverrideShellOpen([](const ShellCall& call) {
       S().record.shellCalls.push_back(call);
       Note("shell " + call.verb + " " + call.file + (call.parameters.empty() ? "" : " " + call.parameters));
     }),
     true);

// Runs what is queued until the queue is empty; a quit marks the program as
// ending instead of being dispatched.
void DrainQueue() {
  while (!S().queue.empty()) {
    QueuedEvent event = std::move(S().queue.front());
    S().queue.pop_front();
    if (event.quit) {
      S().ending = true;
      continue;
    }
    event.run();
  }
}

Control* FirstTabStop(Control& control) {
  if (!control.Visible() || !control.Enabled()) return nullptr;
  if (control.TabStop() && control.Kind() != ControlKind::Form) return &control;
  for (const auto& child : control.Children()) {
    if (Control* found = FirstTabStop(*child)) return found;
  }
  return nullptr;
}

// One pump's work: the events due at this pump, then the queue.
void RunDueEvents() {
  int pump = ++S().pumps;
  auto range = S().atPump.equal_range(pump);
  std::vector<std::function<void()>> due;
  for (auto it = range.first; it != range.second; ++it) due.push_back(std::move(it->second));
  S().atPump.erase(range.first, range.second);
  for (auto& event : due) S().queue.push_back(QueuedEvent{std::move(event)});
  DrainQueue();
}

void Destroy(Control& control) {
  for (const auto& child : control.Children()) Destroy(*child);
  if (control.OnDestroy) control.OnDestroy();
}

}  // namespace

uint32_t ResolveColor(ColorValue color) {
  if ((color & kSystemColorFlag) == 0) return color;
  // The default scheme's values of the indexes the program uses.
  switch (color & 0xFF) {
    case 5: return 0xFFFFFF;   // window background
    case 8: return 0x000000;   // window text
    case 15: return 0xF0F0F0;  // button face
    case 26: return 0xCC6600;  // hot-tracked item
    default: return 0x000000;
  }
}

void InitPlatform() {}
void CreateWindows(Control&) {}

void CenterOnScreen(Control& form) {
  constexpr int kScreenWidth = 1024, kScreenHeight = 768;
  Rect r = form.Bounds();
  auto floorHalf = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  form.SetBounds(floorHalf(kScreenWidth - r.width), floorHalf(kScreenHeight - r.height), r.width, r.height);
}

int RunMessageLoop(Control& form) {
  form.SetVisible(true);
  if (Control* first = FirstTabStop(form)) first->SetFocus();
  // Each round counts as a pump for QueueEventAtPump, though no handler is at
  // work around it.
  while (!S().ending && (!S().queue.empty() || !S().atPump.empty())) RunDueEvents();
  if (!S().destroyed) Destroy(form);
  return 0;
}

void PumpPendingMessages() {
  S().pumpDepth++;
  RunDueEvents();
  S().pumpDepth--;
}

// Every report pumps: the tests count pumps to run their events.
void LetMessagesThrough() { PumpPendingMessages(); }

void PumpPaintMessages(Control&) {
  // Nothing is painted headless; pending paints are never waiting.
}

void PostCloseRequest(Control&) {
  S().record.closeRequests++;
  Note("close");
  // The window answers WM_CLOSE with a quit message.
  S().queue.push_back(QueuedEvent{[] { S().queue.push_back(QueuedEvent{nullptr, true}); }});
}

bool InsidePump() { return S().pumpDepth > 0; }

bool ProgramEnding() { return S().ending; }

int ShowMessageBox(Control* owner, const std::string& text, const std::string& caption, uint32_t type) {
  S().record.messageBoxes.push_back({owner ? owner->Root().Id() + 1 : 0, text, caption, type});
  Note("box " + caption + ": " + text);
  bool yesNo = (type & 0xF) == kMbYesNo;
  if (S().answers.empty()) return yesNo ? kIdYes : kIdOk;
  Answer answer = std::move(S().answers.front());
  S().answers.pop_front();
  if (answer.before) answer.before();
  return answer.code;
}

void Beep(uint32_t type) {
  S().record.beeps.push_back(type);
  Note("beep " + std::to_string(type));
}

bool BrowseForFolder(const FolderChooser&, std::string* path) {
  if (S().folderChoice.empty()) return false;
  *path = S().folderChoice;
  return true;
}

namespace headless {

Record& Recorded() { return S().record; }

void Reset() { S() = State(); }

void ScriptAnswer(int answer) { S().answers.push_back({answer, nullptr}); }

void ScriptAnswer(int answer, std::function<void()> before) { S().answers.push_back({answer, std::move(before)}); }

void QueueEvent(std::function<void()> event) { S().queue.push_back(QueuedEvent{std::move(event)}); }

void QueueEventAtPump(int n, std::function<void()> event) { S().atPump.emplace(S().pumps + n, std::move(event)); }

void EndSession(Control& form) {
  if (form.OnEndSession) form.OnEndSession();
  S().ending = true;
  if (InsidePump()) return;
  Destroy(form);
  S().destroyed = true;
}

void SetFolderChoice(const std::string& path) { S().folderChoice = path; }

}  // namespace headless

}  // namespace platform
