// TMainForm: the one record of program state, created at start and kept until
// exit. It holds the controls, the archive state read from the trailer, the
// state of an extraction run, the window state and the hooks of the program
// around a run. Operations take it as their first argument or reach it through
// FormRef.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveEnd.h"
#include "archive/EntryKeys.h"
#include "archive/TrailerRecord.h"
#include "base/DecompressionStream.h"
#include "base/Stream.h"
#include "crypto/DecryptStream.h"
#include "platform/Bitmap.h"
#include "platform/Controls.h"

using TDigest = std::array<uint8_t, 20>;

class TBodyEngine;  // archive/WalkSeam.h
struct TMainForm;

// An entry the walk did not write, and why (for dad; the window names only).
struct TFailedEntry {
  std::string Name;    // as stored
  std::string Reason;  // English, for the command line
};

enum class TPartFileStep { Making, Made, NotMade, Gone };

// What the program around a run hooks into it. The window sets the progress
// procedures (its progress display); the run with switches sets
// DecryptProgress (where it looks whether the session is ending) and
// EntryWritten (its log); dad sets the progress procedures, BodyEngine and
// PartFileNoted; the walk itself keeps OpenPartFile for the end of the
// session's handler. Each does nothing where it is not set.
struct TRunHooks {
  // Progress reports of an extraction.
  TProgressProc DecryptProgress = nullptr;
  std::function<void(TDecompressionStream&)> DecompressProgress;
  // Told the path of each file the walk has written, where a program keeps a
  // record of them.
  std::function<void(const std::string&)> EntryWritten;
  // Moves entry bodies for CopyEntryBody where a program has a faster way
  // (dad's workers: threads and a faster inflater). The stub sets none: its
  // bodies move piece by piece on its one thread, with zlib.
  TBodyEngine* BodyEngine = nullptr;
  // Told of each file the walk writes before it is whole (a new target under
  // its mark, or a part file): before it is made, once it is made (or could
  // not be: the path is then no file of this run's, perhaps the user's own,
  // and is forgotten), and once it is gone or whole (kept, moved over its
  // target or removed), so that a program that is interrupted (dad) can
  // remove the ones still there.
  void (*PartFileNoted)(TMainForm& form, const std::string& part, TPartFileStep step) = nullptr;
  // The file the walk writes (see PartFileNoted), so that the end of the
  // session can close and remove it at once (see RemoveOpenPartFile).
  TFileStream* OpenPartFile = nullptr;
  std::string OpenPartPath;
};

struct TMainForm {
  // Controls (owned by the MainForm control; null where no window was built).
  std::unique_ptr<platform::Control> MainFormOwner;
  platform::Control* MainForm = nullptr;
  platform::FolderChooser FolderDialog;
  platform::Control* LinkLabel = nullptr;
  platform::Control* MainPanel = nullptr;
  platform::Control* DestinationLabel = nullptr;
  platform::Control* StatusLabel = nullptr;
  platform::Control* PasswordLabel = nullptr;
  platform::Control* PasswordEdit = nullptr;
  platform::Control* DestinationEdit = nullptr;
  platform::Control* MaskButton = nullptr;
  platform::Control* BrowseButton = nullptr;
  platform::Control* OkButton = nullptr;
  platform::Control* CancelButton = nullptr;
  platform::Control* LogoBox = nullptr;
  platform::Control* ProgressBar = nullptr;
  platform::Control* InfoView = nullptr;

  // Archive state (trailer).
  std::string ArchivePath;  // the file ArchiveStream reads ("" for an archive held in memory)
  std::unique_ptr<TStream> ArchiveStream;
  // Where the archive ends in ArchiveStream (a signature may follow it): the
  // point every tail distance counts from. Nothing at or past it is read.
  TArchiveEnd ArchiveEnd;
  std::string ExeFolder;
  TTrailer Trailer;
  // The link the window shows and opens: the trailer's, or the default.
  std::string LinkUrl, LinkCaption;

  // State of a run.
  std::string Password;
  TDigest PasswordDigest{};
  // The hardened form's keys, once the password has passed its check.
  TEntryKeys HardenedKeys;
  std::string Destination;
  bool DestinationExists = false;
  int32_t FailedAttempts = 0;
  bool AbortRequested = false;
  int32_t ProgressTotal = 0;
  // PlainSize of the entry being inflated: the measure of the decompression
  // percentage (ProgressTotal holds the size of the body's ciphertext).
  int32_t EntryPlainSize = 0;
  std::string CurrentFileName;  // UTF-8, as the window shows it
  std::string MessageFilePath;
  std::string RunAfterPath;
  std::string ExtractedFolder;
  // The entries the last walk could not write (refused names included), in
  // table order.
  std::vector<TFailedEntry> FailedEntries;
  bool RunInProgress = false;
  // The system's session is ending (log-off, shut-down). A running walk gives
  // up the entry it is writing, and the run ends as an abort does, without a
  // box or a completion action; the window is released once it has returned.
  bool SessionEnding = false;

  // Window state.
  uint8_t Language = 0;
  bool PasswordHidden = false;
  platform::Bitmap LogoBitmap;

  TRunHooks Hooks;
};

// The one global reference, for procedures that receive no context.
extern TMainForm* FormRef;
