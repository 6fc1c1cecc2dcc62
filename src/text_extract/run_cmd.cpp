/*
 * Builds the argument vector, runs it through the file system seam and reduces the outcome to
 * output or nothing.
 */
#include "text_extract/run_cmd.h"
#include "platform/file_ops.h"

#include <algorithm>
#include <chrono>

namespace text_extract {
namespace {

// Whole seconds as a limit the runner can add to the clock without overflowing.
std::chrono::milliseconds limit_of(std::uint64_t timeout_secs) {
  // 365 days is 31,536,000 seconds, which also fits as milliseconds. Clamping comes before the
  // signed cast, so a huge value cannot turn negative.
  constexpr std::uint64_t kLongest = 365ull * 24 * 3600;
  return std::chrono::seconds(static_cast<std::int64_t>(std::min(timeout_secs, kLongest)));
}

}  // namespace

std::optional<CommandOutput> run_cmd_with_timeout(const Command& command, std::uint64_t timeout_secs,
                                                  platform::FileSystem& files) {
  std::vector<std::string> argv;
  argv.reserve(command.args.size() + 1);
  argv.push_back(command.program);
  argv.insert(argv.end(), command.args.begin(), command.args.end());
  auto ran = files.run_child(argv, limit_of(timeout_secs));
  if (!ran) return std::nullopt;
  platform::ChildOutcome& outcome = ran.value();
  // Output written before the limit struck is dropped, not returned as partial text.
  if (outcome.timed_out) return std::nullopt;
  return CommandOutput{outcome.exit_code, std::move(outcome.out), std::move(outcome.err)};
}

}  // namespace text_extract
