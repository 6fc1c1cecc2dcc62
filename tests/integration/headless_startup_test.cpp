// What the headless host has set up by the time it answers its first sync command.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/running_host.h"
#include "support/temp_home.h"

namespace {

using testsupport::RunningHost;

std::size_t thread_count(const std::filesystem::path& proc) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator(proc / "task")) ++n;
  return n;
}

// Pools start with their first task and libcurl with the first download, so a sync answer
// finds the host with its main thread alone and without libcurl mapped.
TEST(HeadlessStartup, FirstSyncAnswerNeedsNoPoolThreadAndNoLibcurl) {
  RunningHost host;
  EXPECT_EQ(host.ask(R"({"id":1,"cmd":"get_os_locale","args":{}})").rfind(R"({"id":1,"ok":)", 0), 0u);
  EXPECT_EQ(thread_count(host.proc()), 1u);
  EXPECT_EQ(testsupport::read_file(host.proc() / "maps").find("libcurl"), std::string::npos);

  EXPECT_EQ(host.ask(R"({"id":2,"cmd":"get_file_info","args":{"path":"/"}})").rfind(R"({"id":2,)", 0), 0u);
  EXPECT_GT(thread_count(host.proc()), 1u) << "an async command starts the worker pool";
}

// qpdf, and the TLS libraries it links, come with the first PDF read: listing a folder, even one
// with a PDF in it, maps none of them.
TEST(HeadlessStartup, QpdfIsMappedOnlyWhenAPdfIsRead) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "paper.pdf", "%PDF-1.4\n");
  RunningHost host;
  const std::string listing = R"({"id":1,"cmd":"list_directory","args":{"path":")" + dir.path().string() + R"("}})";
  EXPECT_EQ(host.ask(listing).rfind(R"({"id":1,"ok":)", 0), 0u);
  const std::string maps = testsupport::read_file(host.proc() / "maps");
  EXPECT_EQ(maps.find("libqpdf"), std::string::npos);
  EXPECT_EQ(maps.find("libgnutls"), std::string::npos);
}

}  // namespace
