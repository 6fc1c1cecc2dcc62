// A sweep of the seam, as SQLite's ioerr.test fails each I/O call in turn: the operation runs
// with its 1st call of the seam (any kind) failing, then its 2nd, ... until a run makes fewer
// calls than the one to fail, so the whole operation went through. After each run the test
// checks the operation's invariant (the old file or the new one whole, no temporary left,
// nothing trashed twice, no record lost).
//
//   sweep_seam({.prepare = [&] { ... },                        // the files before each run
//               .run = [&](FaultFs& files) { ... },            // the operation, through `files`
//               .check = [&](const SweepRun& run) { ... }});   // its invariant after it
#pragma once

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "support/fault_fs.h"

namespace testsupport {

// One run of a sweep: which call failed (0: none, the run that went through), what the
// operation answered ("ok" or its error text) and what the seam was asked.
struct SweepRun {
  unsigned failed_call = 0;
  std::string outcome;
  unsigned calls = 0;
  std::optional<Call> failed_kind;  // the kind of the failed call
  bool went_through() const { return failed_call == 0; }
  // "call 3 of 12 failing" or "no call failing", for SCOPED_TRACE.
  std::string describe() const;
};

struct SeamSweep {
  std::function<void()> prepare;  // optional: sets the files up before each run
  // The operation through `files`; answers "ok" or its error text.
  std::function<std::string(FaultFs& files)> run;
  std::function<void(const SweepRun& run)> check;
  int errnum = EIO;         // the error of the failed call
  unsigned max_runs = 500;  // a sweep that goes on longer is a fault of its own
};

// Runs the sweep; answers the number of calls of the run that went through (the test fails
// when no run did within `max_runs`).
unsigned sweep_seam(const SeamSweep& sweep);

}  // namespace testsupport
