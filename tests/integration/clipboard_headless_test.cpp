// The clipboard commands of `sorvanta-headless` on a real X display (a private Xvfb), against
// another program on the same clipboard (xclip).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "support/headless_session.h"
#include "support/running_host.h"
#include "support/temp_home.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;
using common::Json;

// The program name is passed as $1, with "sh" filling $0, so the shell does not parse it as code.
bool on_path(const std::string& program) {
  const auto r = platform::run_child({"sh", "-c", "command -v \"$1\"", "sh", program}, 10s);
  return r && r->succeeded();
}

// An unset variable and an empty one both come back as "", and restore() turns that into unset.
std::string getenv_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Whether the host has mapped a file whose name holds `name`.
bool has_loaded(const testsupport::RunningHost& host, const std::string& name) {
  return testsupport::read_file(host.proc() / "maps").find(name) != std::string::npos;
}

std::string request(int id, const std::string& cmd, const Json& args) {
  return common::dump_json(Json{{"id", id}, {"cmd", cmd}, {"args", args}});
}

void restore(const char* name, const std::string& value) {
  if (value.empty()) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value.c_str(), 1);
  }
}

// Each test gets its own X server, and the programs it starts find it through the DISPLAY they
// inherit from this process.
class ClipboardOnADisplay : public testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything can skip or fail, because GoogleTest runs TearDown in those cases too
    // and it would otherwise clear DISPLAY.
    saved_display_ = getenv_or_empty("DISPLAY");
    if (!on_path("Xvfb") || !on_path("xclip")) GTEST_SKIP() << "Xvfb and xclip are needed (scripts/bootstrap)";
    display_ = std::make_unique<testsupport::XvfbDisplay>();
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display_->name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // The host runs under the test program's own sanitizer options: its GTK leaves nothing for
    // the leak checker with the default (fast) unwinder either.
    a_ = (dir_.path() / "a b.txt").string();
    c_ = (dir_.path() / "c.txt").string();
    // Both files must exist: a path on the clipboard with no file behind it is left out when the
    // list is read.
    testsupport::write_file(a_, "a");
    testsupport::write_file(c_, "c");
  }

  void TearDown() override { restore("DISPLAY", saved_display_); }

  // xclip offering `text` as `type` on the clipboard; it serves it in the background.
  void xclip_offer(const std::string& type, const std::string& text) {
    const auto file = dir_.path() / "offer";
    testsupport::write_file(file, text);
    const auto r = platform::run_child({"xclip", "-selection", "clipboard", "-t", type, "-i", file.string()}, 10s);
    ASSERT_TRUE(r && r->succeeded());
  }

  std::string xclip_read(const std::string& type) {
    const auto r = platform::run_child({"xclip", "-selection", "clipboard", "-t", type, "-o"}, 10s);
    // A failed read gives an empty string, so a caller can poll until the clipboard has the wanted
    // type.
    return r && r->succeeded() ? r->out : std::string();
  }

  // The name is not encoded here. Callers write it as it stands in a URI: "a%20b.txt" for the file
  // "a b.txt".
  std::string uri(const std::string& name) { return "file://" + dir_.path().string() + "/" + name; }

  testsupport::TempDir dir_;
  std::string saved_display_;
  // Made in SetUp once Xvfb is known to be installed, and stopped after TearDown, when the fixture
  // is destroyed.
  std::unique_ptr<testsupport::XvfbDisplay> display_;
  std::string a_, c_;
};

TEST_F(ClipboardOnADisplay, WrittenPathsReadBackInTheirOrder) {
  // The paths go in as c, a, so a list that came back sorted would be noticed. All five requests
  // go to one run.
  const auto answers = testsupport::run_headless({
      {"clipboard_write_files", {{"paths", {c_, a_}}}},
      {"clipboard_read_files", Json::object()},
      {"clipboard_write_files", {{"paths", Json::array()}}},
      {"clipboard_read_files", Json::object()},
      {"list_directory", {{"path", dir_.path().string()}}},
  });
  EXPECT_EQ(answers.at(1).at("ok"), Json(nullptr));
  EXPECT_EQ(answers.at(2).at("ok"), Json({c_, a_}));
  EXPECT_EQ(answers.at(3).at("ok"), Json(nullptr));
  // Writing an empty list answers null like any write but leaves the clipboard alone: the earlier
  // two paths are still read.
  EXPECT_EQ(answers.at(4).at("ok"), Json({c_, a_}));
  // Commands on the worker pool answer as well while GTK runs the main thread.
  EXPECT_EQ(answers.at(5).at("ok").size(), 2u);
}

TEST_F(ClipboardOnADisplay, AnotherProgramsFileListIsRead) {
  const std::string gone = uri("gone.txt");
  // The first line is the operation and each further line a URI. The missing file in the middle is
  // dropped, the other two keep their order, and %20 becomes a space.
  xclip_offer("x-special/gnome-copied-files", "copy\n" + uri("c.txt") + "\n" + gone + "\n" + uri("a%20b.txt"));
  auto answers = testsupport::run_headless({{"clipboard_read_files", Json::object()}});
  EXPECT_EQ(answers.at(1).at("ok"), Json({c_, a_}));

  // In a text/uri-list, lines starting with # are comments and lines end in CRLF; neither may end
  // up in the path.
  xclip_offer("text/uri-list", "# from a file manager\r\n" + uri("a%20b.txt") + "\r\n");
  answers = testsupport::run_headless({{"clipboard_read_files", Json::object()}});
  EXPECT_EQ(answers.at(1).at("ok"), Json({a_}));

  xclip_offer("text/uri-list", gone + "\r\n");
  answers = testsupport::run_headless({{"clipboard_read_files", Json::object()}});
  // When no listed file exists the answer is null, not an empty list.
  EXPECT_EQ(answers.at(1).at("ok"), Json(nullptr));
}

TEST_F(ClipboardOnADisplay, PlainTextIsNoFileList) {
  // The text is the path of a real file, so the null answer shows that the offered type decides,
  // not what the text looks like.
  xclip_offer("UTF8_STRING", c_);
  const auto answers = testsupport::run_headless({{"clipboard_read_files", Json::object()}});
  EXPECT_EQ(answers.at(1).at("ok"), Json(nullptr));
}

TEST_F(ClipboardOnADisplay, AnotherProgramPastesWhatWeCopied) {
  // A named pipe as the host's input lets the test hold it open, so the host stays alive and goes
  // on owning the clipboard while xclip reads.
  const auto fifo = dir_.path() / "requests";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // run_child returns when the host exits, so it needs a thread of its own. It must start before
  // the open below, which blocks until the host opens the pipe for reading.
  auto headless = std::async(std::launch::async, [&] {
    platform::ChildOptions options;
    options.stdin_path = fifo.string();
    return platform::run_child({SORVANTA_HEADLESS_BIN}, 120s, options);
  });
  // O_CLOEXEC keeps the write end out of the xclip processes started later; an inherited copy
  // would delay the host's end of input.
  const int requests = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(requests, 0);
  const std::string line = common::dump_json(
                               Json{{"id", 1}, {"cmd", "clipboard_write_files"}, {"args", {{"paths", {a_, c_}}}}}) +
                           "\n";
  ASSERT_EQ(::write(requests, line.data(), line.size()), static_cast<ssize_t>(line.size()));

  // The host keeps serving the clipboard while it waits for more requests. It may take a while
  // to start on a busy machine: asked until it answers, for up to a minute.
  const std::string expected = "copy\n" + uri("a%20b.txt") + "\n" + uri("c.txt");
  std::string pasted;
  // 600 pauses of 100 ms make the minute, within the 120 s the host is given to run.
  for (int attempt = 0; attempt < 600 && pasted != expected; ++attempt) {
    pasted = xclip_read("x-special/gnome-copied-files");
    if (pasted != expected) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(pasted, expected);
  // One write offers three forms: the URI list ends each line with CRLF, while the plain text has
  // raw paths and no newline at the end.
  EXPECT_EQ(xclip_read("text/uri-list"), uri("a%20b.txt") + "\r\n" + uri("c.txt") + "\r\n");
  EXPECT_EQ(xclip_read("UTF8_STRING"), a_ + "\n" + c_);

  ::close(requests);
  // Waits for the host, which ends on the end of input that closing the pipe gives it. Waiting
  // before the close would last until the 120 s limit.
  const auto outcome = headless.get();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->succeeded()) << outcome->err;
  EXPECT_EQ(outcome->out, "{\"id\":1,\"ok\":null}\n");
}

// GTK is loaded by the first clipboard command, not before: a host that lists folders only
// never holds it.
TEST_F(ClipboardOnADisplay, GtkIsLoadedByTheFirstClipboardCommand) {
  // One host serves both requests, so its memory map can be looked at between them.
  testsupport::RunningHost host;
  EXPECT_NE(host.ask(request(1, "list_directory", {{"path", dir_.path().string()}})).find("\"ok\""), std::string::npos);
  EXPECT_FALSE(has_loaded(host, "libgtk-3"));
  EXPECT_EQ(host.ask(request(2, "clipboard_write_files", {{"paths", {a_}}})), R"({"id":2,"ok":null})");
  EXPECT_TRUE(has_loaded(host, "libgtk-3"));
  EXPECT_EQ(xclip_read("UTF8_STRING"), a_);
}

TEST(ClipboardWithoutADisplay, TheHeadlessHostSaysSo) {
  const std::string saved = getenv_or_empty("DISPLAY");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const auto answers = testsupport::run_headless({
      {"clipboard_read_files", Json::object()},
      {"clipboard_write_files", {{"paths", {"/tmp"}}}},
  });
  // Put back before the checks, so an at() that throws cannot leave the later tests without a
  // display.
  restore("DISPLAY", saved);
  const std::string text = "The clipboard needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  EXPECT_EQ(answers.at(1).at("err"), text);
  EXPECT_EQ(answers.at(2).at("err"), text);
}

TEST(ClipboardWithoutADisplay, GtkIsNeverLoaded) {
  const std::string saved = getenv_or_empty("DISPLAY");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // Must be built before DISPLAY is put back: a process keeps the environment it was started with.
  testsupport::RunningHost host;
  restore("DISPLAY", saved);
  // The error answer shows the command did run, so the check below is about a refused command and
  // not an idle host.
  EXPECT_NE(host.ask(request(1, "clipboard_read_files", Json::object())).find("\"err\""), std::string::npos);
  EXPECT_FALSE(has_loaded(host, "libgtk-3"));
}

}  // namespace
