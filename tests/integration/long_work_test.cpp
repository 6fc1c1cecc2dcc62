// Long work (digests, copies) waits on the blocking pool, never on the async workers that the
// page's quick commands need: a listing is answered while every long job is held.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/hashing.h"
#include "support/dispatch.h"
#include "support/http_server.h"
#include "support/open_latch.h"
#include "support/temp_home.h"
#include "vector_index/model_files.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::TempDir;
using testsupport::TestServices;
using testsupport::write_file;

// Answers in the order they arrive.
class Answers {
 public:
  app::Responder for_request(std::string name) {
    // The callback keeps a pointer to this object, so an Answers must outlive the requests it was
    // made for. The tests see to that by waiting for the answers before they end.
    return [this, name = std::move(name)](app::Answer a) {
      std::lock_guard lock(mutex_);
      got_.emplace_back(name, std::move(a));
      // Notifying under the lock means that a waiter cannot return, and perhaps destroy this
      // object, while notify_all is still using the condition variable.
      changed_.notify_all();
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return got_.size();
  }
  std::vector<std::pair<std::string, app::Answer>> wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    // There is no time limit: if fewer than n answers come, the test hangs here. The result is a
    // copy, so the caller can walk through it without the lock.
    changed_.wait(lock, [&] { return got_.size() >= n; });
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, app::Answer>> got_;
};

TEST(LongWork, TheListingIsAnsweredWhileEveryLongJobIsHeld) {
  TempDir dir;
  const fs::path a = dir.path() / "a.bin", b = dir.path() / "b.bin", c = dir.path() / "c.bin";
  for (const auto& f : {a, b, c}) write_file(f, "contents of " + f.filename().string());
  fs::create_directory(dir.path() / "dest");
  // The digest is worked out before the latch is set up, because the latch covers this file as
  // well.
  const std::string a_digest = commands::blake3_of(a, platform::host_file_system()).value();

  TestServices t;  // two async workers: fewer than the long jobs
  testsupport::OpenLatch latch({a, b, c});
  Answers answers;
  // Three jobs against two workers: if a job kept its worker while waiting, two of them would use
  // up both and the listing below would get no answer.
  const std::vector<std::pair<std::string, Json>> jobs = {
      {"calculate_hash", {{"path", a.string()}, {"algorithm", "blake3"}}},
      {"calculate_hash", {{"path", b.string()}, {"algorithm", "sha256"}}},
      {"copy_item", {{"src", c.string()}, {"destDir", (dir.path() / "dest").string()}}},
  };
  for (const auto& [cmd, args] : jobs) app::dispatch(t.services, app::Request{cmd, args, answers.for_request(cmd)});
  // Both workers' worth of jobs are waiting to open their files.
  while (latch.waiting() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const auto listed = testsupport::call(t.services, "list_directory", {{"path", dir.path().string()}});
  ASSERT_TRUE(listed.ok()) << listed.error();
  // The three .bin files and the dest folder.
  EXPECT_EQ(testsupport::answer_tree(listed).size(), 4u);
  EXPECT_EQ(answers.count(), 0u) << "a long job finished before the listing: it was not held";

  // This has to come before wait_for, since the held jobs cannot answer until they are let go.
  latch.release();
  const auto done = answers.wait_for(jobs.size());
  for (const auto& [cmd, answer] : done) EXPECT_TRUE(answer.ok()) << cmd << ": " << answer.error();
  for (const auto& [cmd, answer] : done) {
    const Json value = testsupport::answer_tree(answer);
    // Answers come in no fixed order, so the BLAKE3 result is picked out by its path and not by
    // its position.
    if (value.is_object() && value.contains("path") && value["path"] == a.string()) EXPECT_EQ(value["hex"], a_digest);
  }
  EXPECT_EQ(testsupport::read_file(dir.path() / "dest/c.bin"), "contents of c.bin");
}

// A server that takes each request and answers nothing until released, then 404.
class HeldServer {
 public:
  // Releasing in the destructor body happens before the members are torn down, so a test that
  // leaves early on a failed assertion does not leave a request stuck in hold().
  ~HeldServer() { release(); }
  std::string base() const { return server_.base_url(); }
  void wait_for_a_request() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return requests_ > 0; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  testsupport::HttpResponse hold(const testsupport::HttpRequest&) {
    std::unique_lock lock(mutex_);
    // The request is counted before it blocks, which is what lets wait_for_a_request see it while
    // it is still held.
    ++requests_;
    changed_.notify_all();
    // released_ is never set back, so a request that arrives after the release gets its 404 at
    // once.
    changed_.wait(lock, [&] { return released_; });
    return testsupport::reply(404, "Not Found", "gone");
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int requests_ = 0;
  bool released_ = false;
  // Declared last, so it is built after the mutex, condition variable and flags that hold() uses,
  // and destroyed before them.
  testsupport::HttpServer server_{[this](const testsupport::HttpRequest& r) { return hold(r); }};
};

// Both download sources point at `base` for the scope's life.
struct SourcesAt {
  explicit SourcesAt(const std::string& base) {
    setenv("SORVANTA_MODEL_HUB", base.c_str(), 1);
    setenv("SORVANTA_MODEL_MIRROR", base.c_str(), 1);
    setenv("SORVANTA_DOWNLOAD_RETRY_SCALE", "0", 1);
  }
  ~SourcesAt() {
    // The names are unset, not restored, so a value that was there before the scope is gone
    // afterwards.
    for (const char* name : {"SORVANTA_MODEL_HUB", "SORVANTA_MODEL_MIRROR", "SORVANTA_DOWNLOAD_RETRY_SCALE"}) {
      unsetenv(name);
    }
  }
};

TEST(LongWork, TheListingIsAnsweredWhileDownloadsWaitOnASlowServer) {
  HeldServer server;
  const SourcesAt sources(server.base());
  fs::remove_all(vector_index::get_model_dir());  // the test home's: nothing there to keep

  TestServices t;  // two async workers, two downloads
  Answers answers;
  // As many downloads as workers: if a download waited for the server on a worker, both could be
  // taken and the listing would stall.
  for (int i = 0; i < 2; ++i) {
    app::dispatch(t.services, app::Request{"download_embedding_model", Json::object(),
                                           answers.for_request("download_embedding_model")});
  }
  server.wait_for_a_request();

  TempDir dir;
  const auto listed = testsupport::call(t.services, "list_directory", {{"path", dir.path().string()}});
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(answers.count(), 0u) << "a download finished before the listing: it was not held";

  // From here on the server answers 404, and both sources point at it, so neither download can
  // succeed and both must report the failure.
  server.release();
  for (const auto& [cmd, answer] : answers.wait_for(2)) {
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().rfind("Model download failed: ", 0), 0u) << answer.error();
  }
}

}  // namespace
