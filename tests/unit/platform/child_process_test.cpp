/*
 * Runs real programs through run_child and checks what comes back: exit code or signal, the
 * captured outputs and whether the time limit struck. A child that started yields a result even
 * when it failed or was killed; an error is returned only when it could not be started. The limits
 * passed are generous except where the timeout itself is tested.
 */
#include "platform/child_process.h"

#include <csignal>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;
using platform::run_child;

TEST(RunChild, ExitStatusAndBothOutputs) {
  auto r = run_child({"sh", "-c", "printf out; printf err >&2; exit 3"}, 30s);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->exit_code, 3);
  EXPECT_FALSE(r->term_signal);
  EXPECT_EQ(r->out, "out");
  EXPECT_EQ(r->err, "err");
  EXPECT_FALSE(r->timed_out);
  EXPECT_FALSE(r->succeeded());

  r = run_child({"true"}, 30s);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
}

TEST(RunChild, ArgumentsAreNeverInterpretedByAShell) {
  testsupport::TempDir dir;
  const std::string marker = (dir.path() / "marker").string();
  // A shell would create the marker through each of the three forms: substitution, backticks and
  // redirection. As a single argument the text must come out of printf unchanged.
  const std::string tricky = "$(touch " + marker + "); `touch " + marker + "` > " + marker;
  const auto r = run_child({"printf", "%s", tricky}, 30s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, tricky);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(RunChild, LargeOutputsOnBothPipesAreDrainedWithoutDeadlock) {
  // 4 MiB on each pipe, far beyond a pipe's buffer; a reader of one pipe only would hang.
  const auto r = run_child({"sh", "-c", "head -c 4194304 /dev/zero >&2 & head -c 4194304 /dev/zero; wait"}, 120s);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->out.size(), 4194304u);
  EXPECT_EQ(r->err.size(), 4194304u);
}

TEST(RunChild, OutputBeyondTheCapIsReadAndDropped) {
  platform::ChildOptions options;
  // The child writes 1000000 bytes and 1000 are kept. The rest must still be read, or head would
  // block on a full pipe or fail on a closed one and not succeed.
  options.max_output = 1000;
  const auto r = run_child({"head", "-c", "1000000", "/dev/zero"}, 60s, options);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->out.size(), 1000u);
}

TEST(RunChild, StandardInputIsEmptyOrTheGivenFile) {
  // With no input file given, cat must meet the end of its input at once rather than wait on the
  // input of the test program.
  auto r = run_child({"cat"}, 30s);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->out, "");

  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "in.txt", "line\n");
  platform::ChildOptions options;
  options.stdin_path = (dir.path() / "in.txt").string();
  r = run_child({"cat"}, 30s, options);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "line\n");
}

TEST(RunChild, TheTimeLimitKillsTheChildAndItsGroup) {
  const auto r = run_child({"sh", "-c", "sleep 600 & sleep 600; echo never"}, 300ms);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->timed_out);
  // A child ended by a signal has no exit code, so callers must look at both fields.
  EXPECT_EQ(r->term_signal, SIGKILL);
  EXPECT_FALSE(r->exit_code);
  EXPECT_EQ(r->out, "");
  EXPECT_FALSE(r->succeeded());
}

TEST(RunChild, ReturnsWhenTheChildExitsEvenIfADescendantHoldsThePipes) {
  // The background sleep keeps stdout open long after sh has exited; waiting for the pipes
  // to close would run into the limit.
  const auto r = run_child({"sh", "-c", "echo done; sleep 30 &"}, 10s);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->timed_out);
  EXPECT_EQ(r->exit_code, 0);
  EXPECT_EQ(r->out, "done\n");
}

TEST(RunChild, SignalsAreReported) {
  // $$ is the shell's own pid, so the direct child dies by the signal.
  const auto r = run_child({"sh", "-c", "kill -TERM $$"}, 30s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->term_signal, SIGTERM);
  EXPECT_FALSE(r->exit_code);
}

TEST(RunChild, StartFailures) {
  // An unknown program is reported as an error of the call, not as a shell-like exit code. An
  // empty argument list and an input file that cannot be opened fail the same way.
  auto r = run_child({"sorvanta-no-such-program-here"}, 30s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
  r = run_child({}, 30s);
  ASSERT_FALSE(r);
  platform::ChildOptions options;
  options.stdin_path = "/nonexistent/input";
  r = run_child({"cat"}, 30s, options);
  ASSERT_FALSE(r);
}

}  // namespace
