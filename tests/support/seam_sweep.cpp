/*
 * Runs the operation again and again, each time with a later call set to fail, and hands every run
 * to the test's check.
 */
#include "support/seam_sweep.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace testsupport {

std::string SweepRun::describe() const {
  return went_through() ? fmt::format("no call of {} failing", calls)
                        : fmt::format("call {} of {} failing", failed_call, calls);
}

unsigned sweep_seam(const SeamSweep& sweep) {
  for (unsigned k = 1; k <= sweep.max_runs; ++k) {
    if (sweep.prepare) sweep.prepare();
    FaultFs files;
    files.fail_call(k, sweep.errnum);
    SweepRun run{k, sweep.run(files), 0, std::nullopt};
    run.calls = files.calls();
    // An operation of 12 calls ends its sweep at k = 13, which is checked like the others before
    // 12 is returned.
    if (run.calls < k) run.failed_call = 0;  // the k-th call never came: the run went through
    if (const auto failed = files.failed(); !failed.empty()) run.failed_kind = failed.front();
    SCOPED_TRACE(run.describe());
    sweep.check(run);
    if (run.went_through()) return run.calls;
  }
  ADD_FAILURE() << "the operation still failed after " << sweep.max_runs << " runs";
  return 0;
}

}  // namespace testsupport
