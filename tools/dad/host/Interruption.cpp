#include "dad/host/Interruption.h"

#include <atomic>
#include <vector>

#include "dad/host/Host.h"
#include "dad/host/HostFiles.h"
#include "platform/Files.h"

namespace dad {

namespace {

// A lock without the thread library, which the 32-bit dad.exe lacks (its
// console handler runs on a thread of the system's all the same). It is held
// only while a part file is noted or made.
class SpinLock {
 public:
  void Lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) PauseBriefly();
  }
  void Unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

SpinLock partsLock;
std::vector<std::string> parts;  // made or being made, not gone yet
std::atomic<bool> interrupting{false};

// How long dad waits for a part file the system will not remove while it is
// open (Windows) to be given up by its writer.
constexpr int kGiveUpPauses = 5000;

std::string hostFault;  // the first part file the system would not make, and why

void OnPartFile(TMainForm& form, const std::string& part, TPartFileStep step) {
  switch (step) {
    case TPartFileStep::Making:
      // Held until the file is made: an interruption meets either no file or
      // a noted one. Once interrupted it is never released.
      partsLock.Lock();
      if (interrupting) {
        partsLock.Unlock();
        for (;;) PauseBriefly();  // until dad ends
      }
      parts.push_back(part);
      return;
    case TPartFileStep::Made: partsLock.Unlock(); return;
    case TPartFileStep::NotMade:
      // Nothing of this run's is there: the path may be the user's own file
      // (an existing target), which an interruption must not remove.
      parts.pop_back();
      if (LastErrorIsOutOfFiles()) {
        const std::string cause = LastSystemError();
        if (hostFault.empty()) hostFault = "cannot create " + HostPathOf(part) + ": " + cause;
        form.AbortRequested = true;
      }
      partsLock.Unlock();
      return;
    case TPartFileStep::Gone:
      partsLock.Lock();
      for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == part) {
          parts.erase(parts.begin() + static_cast<long>(i));
          break;
        }
      }
      partsLock.Unlock();
      return;
  }
}

// Removes the part files noted; those the system keeps while they are open
// are waited for, their writers having given them up. Whether there were
// any, and whether none is left.
bool RemoveParts(bool& any) {
  for (int pause = 0; pause < kGiveUpPauses; ++pause) {
    partsLock.Lock();
    any = any || !parts.empty();
    bool left = false;
    for (const std::string& part : parts) {
      if (!platform::DeleteFile(part) && platform::FileExists(part)) left = true;
    }
    partsLock.Unlock();
    if (!left) return true;
    PauseBriefly();
  }
  return false;
}

void Interrupted(int status) {
  partsLock.Lock();
  interrupting = true;  // from now on no part file is made
  partsLock.Unlock();
  bool any = false;
  const bool removed = RemoveParts(any);
  EndNow(status, !any      ? "dad: interrupted\n"
                 : removed ? "dad: interrupted; the files not written whole were removed\n"
                           : "dad: interrupted; a file not written whole could not be removed\n");
}

}  // namespace

void CatchInterruptions() { WhenInterrupted(&Interrupted); }

bool Interrupting() { return interrupting; }

void WatchPartFiles(TMainForm& form) { form.Hooks.PartFileNoted = &OnPartFile; }

void AwaitEndIfInterrupted() {
  if (interrupting) {
    for (;;) PauseBriefly();
  }
  partsLock.Lock();
  const std::string fault = hostFault;
  hostFault.clear();
  partsLock.Unlock();
  if (!fault.empty()) throw HostFault(fault);
}

void GiveUpIfInterrupted(TMainForm& form) {
  if (!interrupting) return;
  form.SessionEnding = true;
  form.AbortRequested = true;
}

}  // namespace dad
