// The feature matrix: the cases of tests/support/feature_matrix.txt (printed
// by scripts/feature-matrix, which says what each value means and how each
// event reaches each front end), the package and the folders a case runs on,
// and what it must leave, each derived from a small rule per dimension. The
// runners deliver the event and hand over what they saw: dad natively
// (tests/dad/feature_matrix_native_test.cpp), the window, /S and dad.exe under
// Wine (tests/wine/feature_matrix_native_test.cpp).
//
// Every package holds three entries, in this order: G, C:\Docs\gross.bin
// (deflated letters; where the event must come while it is written, a zero
// run that takes seconds to read), A, C:\Docs\a.txt (stored), and B, C:\b.txt
// (deflated). The case's target is what stands at each of their paths before
// the run; the event that interrupts comes once G is being written.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dad/writer/ArchiveWriter.h"

namespace matrix {

enum class Form { Classic, Hardened };
enum class Front { Window, Silent, DadJ1, DadJ4, DadExe };
enum class Destination { Plain, Cyrillic, Long, Unmakeable };
enum class Target { New, Existing, ReadOnly, Folder };
enum class Event { End, Cancel, WrongPassword, Damaged, CtrlC, Sigterm, Kill, SessionEnd };

struct Case {
  int number = 0;
  Form form = Form::Classic;
  bool isSigned = false;
  Front front = Front::Window;
  Destination destination = Destination::Plain;
  Target target = Target::New;
  Event event = Event::End;
  std::string words;  // the table's line after the number
};

// "case 12 (classic signed window long read-only kill)", where GoogleTest shows a case.
void PrintTo(const Case& c, std::ostream* os);

// The table's cases of these front ends; a table that cannot be read fails
// the test that asks, naming why.
std::vector<Case> CasesOf(std::initializer_list<Front> fronts);
// "case12_hardened_signed_window_long_read_only_kill", for GoogleTest.
std::string TestName(const Case& c);

// Whether the front end's interruption must wait for G's body to be written.
bool ComesWhileWriting(Event event);
// The password the case types or passes.
std::string TypedPassword(const Case& c);

// The case's folders under `root` (host paths, made by PrepareFolders).
struct Folders {
  std::string root;
  std::string package;              // root/pkg/ombrix.exe
  std::string destination;          // what the front end is given
  std::string relativeDestination;  // the same, relative to root
  std::string base;                 // where the entries land: the destination, or
                                    // the package's folder where the window falls
                                    // back to it; "" where nothing may land
  std::set<std::string> prepared;   // the files that stood there before
};

// Makes the case's folders and what stands at each entry's target.
Folders PrepareFolders(const Case& c, const std::string& root);

// Writes the case's package to folders.package: `spec`'s stub, texts and
// appearance with the case's entries, password and form, G's first byte
// changed for a damaged entry, signed with a throw-away certificate for a
// signed case (the stub must be a PE program then).
void WritePackage(const Case& c, dad::ArchiveSpec spec, const Folders& folders);

// True once G's body (the first entry's) is on its way: a file the front end
// writes under the root, in its place or not, its own or its part file,
// holds kUnderWay bytes. The other entries, a few bytes each, are done or
// not begun by then; an event sent as soon as a file appears could come in
// the moment between its making and its mark, which Windows cannot make one
// step: a kill there leaves an empty file.
constexpr uintmax_t kUnderWay = 1 << 20;
bool WritingBegun(const Folders& folders);

// True once nothing of the entry a kill gave up stands any more: no part
// file under the root, and no file at G's path where there was none. The
// system removes what a killed program had marked once it has closed its
// files, which under Wine its server does a moment after the program ended.
bool KilledEntryGone(const Case& c, const Folders& folders);

// What the front end said and how it ended: the window's box (its caption,
// then its text's lines; none when it showed none), /S's console lines, dad's
// standard error lines; the exit status, -N when a signal N ended it.
struct Said {
  int status = 0;
  std::vector<std::string> lines;
  // The programs the window or /S started, where the runner can tell.
  std::optional<std::string> children;
};

// The problems of what the case left and said, one line each; empty when it
// holds to the rules.
std::vector<std::string> Problems(const Case& c, const Folders& folders, const Said& said);
// The entries' paths the case writes, relative to the base with "/", in
// table order: /S's log names each of them.
std::vector<std::string> WrittenFiles(const Case& c);

// Fails the test for each problem; for a case known to fail (the list in
// FeatureMatrix_native.cpp) says so instead, and fails once it passes, so
// that it is taken off the list.
void Report(const Case& c, const std::vector<std::string>& problems);

}  // namespace matrix
