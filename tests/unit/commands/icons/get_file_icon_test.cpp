#include "commands/icons/get_file_icon.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "commands/icons/icon_cache.h"
#include "commands/icons/iconpeek_tool.h"
#include "support/dispatch.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using commands::get_file_icon;

// The data URL, or the error text.
std::string answer(const error::AppResult<std::string>& r) { return r ? r.value() : r.error().to_string(); }

// A stand-in helper in the resource folder that counts its runs.
class GetFileIcon : public testing::Test {
 protected:
  void SetUp() override {
    commands::get_file_icon_macos::CACHE.clear();
    handle_.resource_dir = resources_.path();
    fs::create_directories(resources_.path() / "bin");
  }
  void TearDown() override { commands::get_file_icon_macos::CACHE.clear(); }

  void install_helper(const std::string& body, unsigned mode = 0755) {
    const auto tool = resources_.path() / "bin" / "iconpeek";
    testsupport::write_file(tool, "#!/bin/sh\necho \"$1 $2\" >> '" + runs_file().string() + "'\n" + body);
    ::chmod(tool.c_str(), mode);
  }
  // The helper as the command's row finds it.
  std::optional<fs::path> tool() { return commands::iconpeek_tool_path(handle_, platform::host_file_system()); }
  fs::path runs_file() const { return resources_.path() / "runs"; }
  std::string runs() const { return testsupport::read_file(runs_file()); }

  testsupport::TempDir resources_;
  testsupport::TempDir files_;
  testsupport::RecordingHandle handle_;
};

TEST_F(GetFileIcon, OneRunPerKeyAndTheDataUrlOfItsOutput) {
  install_helper("printf 'icon for %s' \"$2\"\n");
  const auto a = get_file_icon(tool(), "/tmp/a.TXT", 48, platform::host_file_system());
  const auto b = get_file_icon(tool(), "/tmp/b.txt", 48, platform::host_file_system());
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a.value(), "data:image/png;base64,aWNvbiBmb3IgNDg=");  // "icon for 48"
  EXPECT_EQ(b.value(), a.value());
  EXPECT_EQ(runs(), "/tmp/a.TXT 48\n");

  ASSERT_TRUE(get_file_icon(tool(), "/tmp/b.txt", 32, platform::host_file_system()));
  ASSERT_TRUE(get_file_icon(tool(), "/tmp/c.txt", std::nullopt, platform::host_file_system()));
  EXPECT_EQ(runs(), "/tmp/a.TXT 48\n/tmp/b.txt 32\n");
  EXPECT_EQ(commands::get_file_icon_macos::CACHE.find("txt.32"), "data:image/png;base64,aWNvbiBmb3IgMzI=");
}

TEST_F(GetFileIcon, AllOrdinaryFoldersShareOneIconPerSize) {
  install_helper("printf '%s' \"$1\"\n");
  fs::create_directories(files_.path() / "Tool.app");
  fs::create_directories(files_.path() / "plain");
  const auto first = get_file_icon(tool(), (files_.path() / "Tool.app").string(), 48, platform::host_file_system());
  const auto second = get_file_icon(tool(), (files_.path() / "plain").string(), 48, platform::host_file_system());
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.value(), first.value());
  ASSERT_TRUE(get_file_icon(tool(), "/", 48, platform::host_file_system()));
  EXPECT_EQ(runs(), (files_.path() / "Tool.app").string() + " 48\n/ 48\n");
}

TEST_F(GetFileIcon, AnEmptyOutputIsAnEmptyDataUrl) {
  install_helper("exit 0\n");
  EXPECT_EQ(get_file_icon(tool(), "/tmp/gone.txt", 48, platform::host_file_system()).value(), "data:image/png;base64,");
  EXPECT_EQ(get_file_icon(tool(), "/tmp/other.txt", 48, platform::host_file_system()).value(),
            "data:image/png;base64,");
  EXPECT_EQ(runs(), "/tmp/gone.txt 48\n");
}

// Errors are never cached: each request after a failure runs the helper again, and the first
// success is kept.
TEST_F(GetFileIcon, AFailedRunIsAnsweredButNotCached) {
  install_helper("echo boom >&2\nexit 1\n");
  testsupport::FaultFs files;
  for (int i = 0; i < 2; ++i) {
    const auto r = get_file_icon(tool(), "/tmp/x.doc", 48, files);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::AppError::Kind::Other);
    EXPECT_EQ(r.error().to_string(), "iconpeek error: boom\n");
  }
  EXPECT_EQ(runs(), "/tmp/x.doc 48\n/tmp/x.doc 48\n");
  EXPECT_EQ(files.logged(), std::vector<std::string>(2, "[iconpeek] helper error for '/tmp/x.doc': boom"));

  install_helper("printf png\n");
  EXPECT_EQ(answer(get_file_icon(tool(), "/tmp/y.doc", 48, files)), "data:image/png;base64,cG5n");
  EXPECT_EQ(answer(get_file_icon(tool(), "/tmp/x.doc", 48, files)), "data:image/png;base64,cG5n");
  EXPECT_EQ(runs(), "/tmp/x.doc 48\n/tmp/x.doc 48\n/tmp/y.doc 48\n");
}

TEST_F(GetFileIcon, AHelperThatCannotStart) {
  install_helper("exit 0\n", 0644);
  testsupport::FaultFs files;
  const auto r = get_file_icon(tool(), "/tmp/x.odt", 48, files);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "iconpeek exec failed: Permission denied");
  EXPECT_EQ(runs(), "");
  const auto tool = (resources_.path() / "bin" / "iconpeek").string();
  EXPECT_EQ(files.logged(), std::vector<std::string>{"[iconpeek] exec failed: Permission denied (tool=" + tool + ")"});
}

TEST_F(GetFileIcon, APathWithANulByteIsNotCutShort) {
  install_helper("printf png\n");
  const auto r = get_file_icon(tool(), std::string("/tmp/a\0b.txt", 12), 48, platform::host_file_system());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "iconpeek exec failed: Invalid argument");
  EXPECT_EQ(runs(), "");
}

// A run past its limit is a failure like any other: the next request tries again.
TEST_F(GetFileIcon, AHelperPastItsLimitIsStoppedAndTriedAgainNextTime) {
  install_helper("exec sleep 30\n");
  const auto r = get_file_icon(tool(), "/tmp/slow.xls", 48, platform::host_file_system(),
                               std::chrono::milliseconds(300));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "iconpeek error: did not finish within 0.3 seconds");
  install_helper("printf png\n");
  EXPECT_EQ(answer(get_file_icon(tool(), "/tmp/slower.xls", 48, platform::host_file_system())),
            "data:image/png;base64,cG5n");
  EXPECT_EQ(runs(), "/tmp/slow.xls 48\n/tmp/slower.xls 48\n");
}

TEST_F(GetFileIcon, TheHelperBesideTheExecutableWhenTheResourcesHaveNone) {
  // The test program lies in the build folder, where bin/iconpeek is the real helper.
  const auto r = get_file_icon(tool(), files_.path().string(), 24, platform::host_file_system());
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_TRUE(r.value().starts_with("data:image/png;base64,iVBORw0KGgo")) << r.value().substr(0, 40);
}

TEST_F(GetFileIcon, TheCommandAnswersThroughTheDispatcher) {
  install_helper("printf png\n");
  testsupport::TestServices services;
  services.handle->resource_dir = resources_.path();
  const auto r = testsupport::call(services.services, "get_file_icon", {{"path", "/tmp/a.md"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value().text, R"("data:image/png;base64,cG5n")");
  EXPECT_EQ(runs(), "/tmp/a.md 32\n");
}

// The delivering thread is the window's main thread: it never waits for the helper. While a
// run is held (the stand-in reads a FIFO the test writes), the next request on that thread is
// answered, and the icon comes once the helper is released.
TEST_F(GetFileIcon, AHeldHelperDoesNotHoldTheDeliveringThread) {
  const auto gate = resources_.path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  install_helper("read line < '" + gate.string() + "'\nprintf png\n");
  testsupport::TestServices services;
  services.handle->resource_dir = resources_.path();
  std::mutex mutex;
  std::vector<std::string> answered;
  std::promise<void> icon_done;
  std::promise<void> platform_done;
  const auto record = [&](std::string what) {
    std::lock_guard lock(mutex);
    answered.push_back(std::move(what));
  };
  app::dispatch(services.services, {"get_file_icon", {{"path", "/tmp/held.md"}, {"size", 48u}}, [&](app::Answer a) {
                                      record("icon " + (a ? a.value().text : a.error()));
                                      icon_done.set_value();
                                    }});
  app::dispatch(services.services, {"get_platform_info", common::Json::object(), [&](app::Answer a) {
                                      record(a ? "platform" : a.error());
                                      platform_done.set_value();
                                    }});
  // The platform's answer may come on another thread: it must come while the helper is
  // still held (the wait bounds a regression that would hold it for good).
  EXPECT_EQ(platform_done.get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready);
  // Let the helper go (the open waits for its reader).
  const int fd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "go\n", 3), 3);
  ::close(fd);
  icon_done.get_future().wait();
  std::lock_guard lock(mutex);
  EXPECT_EQ(answered, (std::vector<std::string>{"platform", R"(icon "data:image/png;base64,cG5n")"}));
}

}  // namespace
