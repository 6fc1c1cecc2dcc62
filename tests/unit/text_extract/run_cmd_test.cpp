/*
 * Starts real child processes and checks what comes back: the status with both outputs kept apart,
 * or nothing when the program could not start or ran too long. Scripts go to sh through one
 * helper, while the tests of arguments, input and failed starts name a program directly. The limit
 * is in seconds, generous where the child should finish and 1 where it has to be stopped.
 */
#include "text_extract/run_cmd.h"

#include <signal.h>

#include <fstream>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

using text_extract::Command;
using text_extract::run_cmd_with_timeout;

Command sh(const std::string& script) { return Command{"sh", {"-c", script}}; }

TEST(RunCmdWithTimeout, AnswersTheStatusAndBothOutputs) {
  const auto r = run_cmd_with_timeout(sh("printf out; printf err >&2; exit 4"), 30, platform::host_file_system());
  // A non-zero status is still an answer with its outputs; it is succeeded() that tells it from
  // success.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->exit_code, 4);
  EXPECT_EQ(r->out, "out");
  EXPECT_EQ(r->err, "err");
  EXPECT_FALSE(r->succeeded());
}

TEST(RunCmdWithTimeout, AnEndBySignalHasNoExitCode) {
  // $$ is the shell's own process id, so the shell kills itself. Unlike a timeout, this still
  // gives a result, only without an exit code.
  const auto r = run_cmd_with_timeout(sh("kill -KILL $$"), 30, platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->exit_code);
  EXPECT_FALSE(r->succeeded());
}

TEST(RunCmdWithTimeout, StandardInputIsEmpty) {
  // wc reads to the end of its input, so a count of 0 shows that the end came at once and the
  // child did not wait on the test's own input.
  const auto r = run_cmd_with_timeout(Command{"wc", {"-c"}}, 30, platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "0\n");
}

TEST(RunCmdWithTimeout, ArgumentsReachTheProgramUntouched) {
  // A shell would expand, split or reject these characters; getting them back unchanged shows that
  // none stands in between.
  const std::string tricky = "$(echo no) `echo no` ; | > * ' \"";
  const auto r = run_cmd_with_timeout(Command{"printf", {"%s", tricky}}, 30, platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, tricky);
}

TEST(RunCmdWithTimeout, AProgramThatCannotStartGivesNothing) {
  // The first program is given by path and the second by a bare name; both failures look the same
  // to the caller.
  EXPECT_FALSE(run_cmd_with_timeout(Command{"/nonexistent/sorvanta-tool", {}}, 30, platform::host_file_system()));
  EXPECT_FALSE(run_cmd_with_timeout(Command{"sorvanta-no-such-program", {}}, 30, platform::host_file_system()));
  // An argument with a NUL byte would reach the program cut short; it is refused instead.
  EXPECT_FALSE(run_cmd_with_timeout(Command{"printf", {std::string("a\0b", 3)}}, 30, platform::host_file_system()));
}

TEST(RunCmdWithTimeout, AChildPastItsLimitIsKilledAndReaped) {
  testsupport::TempDir dir;
  // The shell writes its own process id, and exec then turns that same process into sleep, so the
  // id in the file is that of the process to be killed.
  const auto pid_file = dir.path() / "pid";
  // Ending on its own the child would answer status 0; nothing means it was stopped.
  const auto r = run_cmd_with_timeout(sh("echo $$ > '" + pid_file.string() + "'; exec sleep 30"), 1,
                                      platform::host_file_system());
  EXPECT_FALSE(r);
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  // Signal 0 only asks whether the process exists. A killed child that nobody has waited for would
  // still be found, so ESRCH shows that it was reaped too.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(RunCmdWithTimeout, MegabytesOnBothOutputsDoNotDeadlock) {
  // Both amounts are far larger than a pipe's buffer. Reading one output to its end before the
  // other would leave a writer blocked and the shell stuck in wait.
  const auto r = run_cmd_with_timeout(sh("head -c 6000000 /dev/zero >&2 & head -c 5000000 /dev/zero; wait"), 120,
                                      platform::host_file_system());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->out.size(), 5000000u);
  EXPECT_EQ(r->err.size(), 6000000u);
}

TEST(RunCmdWithTimeout, ManyChildrenAtOnceKeepTheirOwnOutputs) {
  constexpr int kRuns = 24;
  std::vector<std::future<std::optional<text_extract::CommandOutput>>> runs;
  for (int i = 0; i < kRuns; ++i) {
    // Each run has its own thread, and the short sleep makes the children overlap, so a mix-up of
    // pipes or statuses would show. The index is captured by value because the loop moves on while
    // the threads run.
    runs.push_back(std::async(std::launch::async, [i] {
      return run_cmd_with_timeout(sh("sleep 0.2; printf o" + std::to_string(i) + "; printf e" + std::to_string(i) +
                                     " >&2; exit " + std::to_string(i % 3)),
                                  60, platform::host_file_system());
    }));
  }
  for (int i = 0; i < kRuns; ++i) {
    const auto r = runs[i].get();
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->exit_code, i % 3);
    EXPECT_EQ(r->out, "o" + std::to_string(i));
    EXPECT_EQ(r->err, "e" + std::to_string(i));
  }
}

}  // namespace
