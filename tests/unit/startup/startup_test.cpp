/*
 * Drives the start-up sequence with a recording shell in place of a real one and compares the log
 * it leaves. The builder and the replaced steps append to one vector owned by the test, which
 * makes their relative order visible. Steps that a test does not replace keep their defaults, so
 * the registry load and the context build also run for real. Failures are read back as the exit
 * status and the text on standard error.
 */
#include "startup/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/file_ops.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace startup {
namespace {

using shell_core::ShellPlugin;
using testing::ElementsAre;

// Records every step in one log shared with the start-up steps.
class RecordingBuilder final : public ShellBuilder {
 public:
  // The log is held by reference and must outlive the builder. A non-empty run_error makes run()
  // fail with that text.
  explicit RecordingBuilder(std::vector<std::string>& log, std::string run_error = "")
      : log_(log), run_error_(std::move(run_error)) {
    log_.push_back("builder");
  }
  void plugin(ShellPlugin plugin, bool open_links) override {
    // Indexed by the numeric value of the plugin, so the names must stay in the order of the
    // enumerators; a value of 5 or more would read past the end.
    static const char* names[] = {"fs", "dialog", "opener", "updater", "process"};
    log_.push_back(std::string("plugin ") + names[static_cast<int>(plugin)] + (open_links ? " links" : ""));
  }
  void manage(commands::VectorIndexState state, std::shared_ptr<platform::FileSystem> files) override {
    log_.push_back(state ? "manage " + std::to_string(state->registry.roots.size()) : "manage none");
    if (state) {
      std::lock_guard lock(state->mutex);
      const auto& read_through = state->registry.shared_files();
      // A registry without a seam of its own is let through. A different pointer adds a line to
      // the log, which also breaks the tests that expect an exact list.
      if (read_through && read_through != files) log_.push_back("registry read through another seam");
    }
    managed_files = std::move(files);
  }
  // The builder is handed over as a unique_ptr and may be gone once run() returns, so what it
  // received is kept in a static member where the test can still look. This also keeps the seam
  // alive until it is replaced or reset.
  static inline std::shared_ptr<platform::FileSystem> managed_files;  // the last builder's
  void invoke_handler(InvokeHandler handler) override { log_.push_back(handler ? "invoke" : "invoke none"); }
  error::Result<error::Unit, std::string> run(config::ApplicationContext context) override {
    // Logged before the error is returned, so a failed run still shows that the shell was reached.
    log_.push_back("run " + context.identity.product_name);
    if (!run_error_.empty()) return error::err(run_error_);
    return error::Unit{};
  }

 private:
  std::vector<std::string>& log_;
  std::string run_error_;
};

// Replaces the steps that would search for the library and read the disk, and wraps the one that
// builds the context. The lambdas hold the log by reference, so the steps must not be used after
// it is gone. The two fixed roots are what "manage 2" in the expected log counts.
StartupSteps recording_steps(std::vector<std::string>& log) {
  StartupSteps steps = default_startup_steps();
  steps.setup_ort_runtime = [&log](platform::FileSystem&) { log.push_back("ort"); };
  steps.load_index_registry = [&log](std::shared_ptr<platform::FileSystem>) {
    log.push_back("registry");
    commands::IndexRegistry r;
    r.roots = {"/a", "/b"};
    return r;
  };
  // The default is copied out before the member is overwritten. Calling through the member from
  // inside the wrapper would reach the wrapper again instead of the default.
  auto build = steps.build_context;
  steps.build_context = [&log, build](const shell_core::EmbeddedFrontend& f) {
    log.push_back("context");
    return build(f);
  };
  return steps;
}

TEST(Startup, RunsEveryStepInOrder) {
  std::vector<std::string> log;
  const int status = run([&] { return std::make_unique<RecordingBuilder>(log); }, {}, recording_steps(log));
  EXPECT_EQ(status, 0);
  // ElementsAre compares the whole list, so a missing, repeated or extra step fails as well as a
  // wrong order. The library is set up before a builder exists, and the registry is read just
  // before it is handed over.
  EXPECT_THAT(log, ElementsAre("ort", "builder", "plugin fs", "plugin dialog", "plugin opener links", "registry",
                               "manage 2", "plugin updater", "plugin process", "invoke", "context", "run Sorvanta"));
}

TEST(Startup, ReadsTheRegistryThroughTheSeamItHandsToTheBundle) {
  std::vector<std::string> log;
  StartupSteps steps = default_startup_steps();
  // No fault is armed here; the seam serves as a marker to compare by pointer and as a counter of
  // calls.
  auto files = std::make_shared<testsupport::FaultFs>();
  steps.files = files;
  platform::FileSystem* located_through = nullptr;
  steps.setup_ort_runtime = [&](platform::FileSystem& seam) { located_through = &seam; };
  EXPECT_EQ(run([&] { return std::make_unique<RecordingBuilder>(log); }, {}, steps), 0);
  EXPECT_EQ(located_through, files.get());
  EXPECT_GE(files->count(testsupport::Call::Status), 1u) << "the registry's file was looked for";
  EXPECT_EQ(RecordingBuilder::managed_files, files);
  EXPECT_THAT(log, testing::Not(testing::Contains("registry read through another seam")));
  // Otherwise the static member would carry this test's seam into later tests.
  RecordingBuilder::managed_files.reset();
}

TEST(Startup, BuildsTheContextOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::string name;
  auto outcome = build_context_on_thread(
      [&] {
        // This runs on the new thread and writes to locals of the test, which are read only after
        // the call has returned. pthread_getattr_np initialises the attributes for the running
        // thread, so they have to be destroyed afterwards.
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        // Linux limits a thread name to 16 bytes with its terminator; "context-create" needs 15.
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        name = buf;
        return config::build_application_context({});
      },
      8 * 1024 * 1024);
  ASSERT_EQ(outcome.kind, ContextOutcome::Kind::Built);
  ASSERT_TRUE(outcome.context);
  EXPECT_EQ(outcome.context->identity.version, "0.9.17");
  // A lower bound, because the system may grant more than was asked for.
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_EQ(name, "context-create");
}

TEST(Startup, FailuresEndWithOneLineAndStatus101) {
  std::vector<std::string> log;
  StartupSteps failing = recording_steps(log);
  failing.build_context = [](const shell_core::EmbeddedFrontend&) -> config::ApplicationContext {
    // The line break in the message appears as a space in the expected output, which keeps the
    // report on one line.
    throw std::runtime_error("invalid semantic version x\nsecond line");
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(run([&] { return std::make_unique<RecordingBuilder>(log); }, {}, failing), kAbnormalExit);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "failed to build the application context: the generated context failed during creation: invalid semantic "
            "version x second line\n");
  EXPECT_EQ(log.back(), "invoke");  // the shell never ran

  StartupSteps huge_stack = recording_steps(log);
  // 2^62 bytes is far more than can be mapped for a stack, so creating the thread fails before the
  // context is built.
  huge_stack.context_stack_size = std::size_t(1) << 62;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run([&] { return std::make_unique<RecordingBuilder>(log); }, {}, huge_stack), kAbnormalExit);
  // With position 0, rfind can match only at the very start, so this tests a prefix and leaves the
  // text after the colon open.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("unable to create thread with 8MiB stack: ", 0), 0u);

  testing::internal::CaptureStderr();
  // Here the steps succeed and the shell itself reports the error, which gets another prefix but
  // the same exit status.
  EXPECT_EQ(
      run([&] { return std::make_unique<RecordingBuilder>(log, "cannot open a display"); }, {}, recording_steps(log)),
      kAbnormalExit);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "error while running Sorvanta: cannot open a display\n");
}

TEST(Startup, CreatesNothingInTheDataFolder) {
  std::vector<std::string> log;
  StartupSteps steps = default_startup_steps();
  steps.setup_ort_runtime = [](platform::FileSystem&) {};
  const auto data = testsupport::test_home() / ".sorvanta";
  // Another test in the same process may have left the folder behind, so its state before and
  // after is compared instead of demanding that it is absent.
  const bool existed = std::filesystem::exists(data);
  EXPECT_EQ(run([&] { return std::make_unique<RecordingBuilder>(log); }, {}, steps), 0);
  EXPECT_EQ(std::filesystem::exists(data), existed);
}

}  // namespace
}  // namespace startup
