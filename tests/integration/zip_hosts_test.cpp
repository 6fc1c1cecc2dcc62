// Archives written by several real hosts into one folder at once.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "common/json.h"
#include "support/running_host.h"
#include "support/folder_names.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::TempDir;
using testsupport::write_file;

// The entry names of the archive at `path` (one "<unreadable>" when it cannot be opened).
std::set<std::string> archive_entry_names(const fs::path& path) {
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
  if (archive == nullptr) return {"<unreadable>"};
  std::set<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names.insert(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
  }
  zip_discard(archive);
  return names;
}

// Hosts compress one folder over and over, each to its own archive and to one they share, all in
// one folder: no write takes or removes another's temporary, so every request succeeds, every
// archive holds the folder's files and no temporary is left.
TEST(ZipHosts, CompressRequestsOfSeveralHostsIntoOneFolderAllSucceed) {
  TempDir dir("sorvanta-zip-hosts");
  const fs::path selected = dir.path() / "sel";
  write_file(selected / "a.txt", "alpha");
  write_file(selected / "b.txt", std::string(100000, 'b'));
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  constexpr int kHosts = 6;
  constexpr int kRequests = 40;
  std::vector<std::vector<std::string>> answers(kHosts);
  std::vector<std::thread> hosts;
  for (int h = 0; h < kHosts; ++h) {
    hosts.emplace_back([&, h] {
      testsupport::RunningHost host;
      for (int i = 1; i <= kRequests; ++i) {
        const fs::path dest = out / (i % 2 == 0 ? "own-" + std::to_string(h) + ".zip" : std::string("shared.zip"));
        const Json args{{"paths", {selected.string()}}, {"dest", dest.string()}};
        answers[h].push_back(host.ask(common::dump_json(Json{{"id", i}, {"cmd", "compress"}, {"args", args}})));
      }
    });
  }
  for (auto& host : hosts) host.join();
  for (const auto& host : answers) {
    for (const auto& answer : host) EXPECT_EQ(answer.find("\"err\""), std::string::npos) << answer;
  }
  std::set<std::string> expected{"shared.zip"};
  for (int h = 0; h < kHosts; ++h) expected.insert("own-" + std::to_string(h) + ".zip");
  EXPECT_EQ(testsupport::names_in(out), expected);
  for (const auto& name : expected) {
    EXPECT_EQ(archive_entry_names(out / name), (std::set<std::string>{"a.txt", "b.txt"})) << name;
  }
}

}  // namespace
