// The semantic index end to end through the real sorvanta-headless, with the tiny test model
// installed as the downloaded model: one run builds a folder of documents in several
// languages, a second run (the registry read back from the home folder) searches it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/headless_session.h"
#include "support/index_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using namespace testsupport;

// "phase processed/total files chunks errors" of each index-progress event, and the answers by id.
struct IndexHostRun {
  // One text per event, such as "scan 0/5 f0 c0 e0", so that a whole build can be compared as a
  // list in which the order counts.
  std::vector<std::string> progress;
  std::map<int, Json> answers;
};

// Runs one host process for the given requests and splits its output: lines with an id are
// answers, and of the events only index-progress is kept.
IndexHostRun run_index_host(const std::vector<std::pair<std::string, Json>>& requests) {
  IndexHostRun r;
  for (auto& line : run_headless_lines(requests)) {
    if (line.contains("id")) {
      r.answers[line["id"].get<int>()] = line;
    } else if (line.value("event", "") == "index-progress") {
      const Json& p = line.at("payload");
      std::vector<std::string> keys;
      for (const auto& [k, v] : p.items()) keys.push_back(k);
      // The expected keys are not in alphabetical order, so this pins the order in which the
      // payload is written as well as its set of keys.
      EXPECT_EQ(keys, (std::vector<std::string>{"processed", "total", "file_count", "chunk_count", "errors",
                                                "elapsed_secs", "estimated_remaining_secs", "phase"}));
      // The elapsed and remaining times vary from run to run, so they are checked above for
      // presence only and left out of the text.
      r.progress.push_back(fmt::format("{} {}/{} f{} c{} e{}", p.at("phase").get<std::string>(),
                                       p.at("processed").get<int>(), p.at("total").get<int>(),
                                       p.at("file_count").get<int>(), p.at("chunk_count").get<int>(),
                                       p.at("errors").get<int>()));
    }
  }
  return r;
}

// Keeps the order of the answer, which for a search is its ranking. An error answer has no "ok",
// so this is only for searches that succeeded.
std::vector<std::string> found_names(const Json& answer) {
  std::vector<std::string> out;
  for (const auto& entry : answer.at("ok")) out.push_back(entry.at("name").get<std::string>());
  return out;
}

TEST(HeadlessSemanticSearch, BuildThenSearchRankedAcrossRuns) {
  TempDir home{"sorvanta-home"};
  // Must come before the model is installed and the hosts are run, so that they all use the same
  // temporary home. Being declared after `home`, it is also destroyed before that folder goes
  // away.
  ScopedEnv home_set{"HOME", home.path().c_str()};
  use_test_onnx_runtime();
  install_test_model();
  TempDir docs{"sorvanta-docs"};
  const std::string root = docs.path().string();
  write_file(docs.path() / "budget.txt", "the quarterly budget review for the finance department");
  write_file(docs.path() / "kuchen.md", "Rezept für einen Apfelkuchen mit Zimt und Sahne");
  write_file(docs.path() / "paella.txt", "receta de paella valenciana con arroz y mariscos");
  write_file(docs.path() / "voyage" / "lyon.txt", "carnet de voyage: trois jours à Lyon en automne");
  write_file(docs.path() / "会议.txt", "第三季度预算会议纪要，财务部门");
  write_file(docs.path() / "photo.jpg", "\xFF\xD8\xFF");

  // A search in the fresh home, before anything is built, must answer an error and not an empty
  // list.
  const IndexHostRun before = run_index_host({{"semantic_search", {{"query", "budget"}}}});
  EXPECT_EQ(before.answers.at(1).at("err"), "Vector index not initialized. Please build index first.");

  const IndexHostRun build = run_index_host({{"build_vector_index", {{"root", root}}}});
  // The answer only reports that the build has started; that it finished is seen in the last
  // progress event.
  EXPECT_EQ(build.answers.at(1).at("ok"), "Index build started in background");
  // The first scan event comes before the total is known, the second has counted five documents,
  // and the fulltext event reports them all done with five chunks. photo.jpg is never counted, or
  // the total would be 6.
  EXPECT_EQ(build.progress, (std::vector<std::string>{"scan 0/0 f0 c0 e0", "scan 0/5 f0 c0 e0", "native 0/0 f0 c0 e0",
                                                      "fulltext 5/5 f5 c5 e0"}));

  // A new process that has built nothing itself, so each hit below must come from what the
  // previous run left in the home folder.
  const IndexHostRun search = run_index_host({
      {"semantic_search", {{"query", "quarterly budget review"}}},
      {"semantic_search", {{"query", "paella valenciana"}, {"maxResults", 1u}}},
      {"get_index_log", {{"root", root}}},
      {"get_vector_index_status", Json::object()},
      {"semantic_search", {{"query", "\""}}},
      {"semantic_search", {{"query", "*"}}},
      {"semantic_search", {{"query", "%"}}},
      {"semantic_search", {{"query", "NEAR("}}},
      {"semantic_search", {{"query", ") OR ("}}},
  });
  const auto ranked = found_names(search.answers.at(1));
  // An assertion rather than an expectation, because front() on an empty vector is undefined.
  ASSERT_FALSE(ranked.empty()) << search.answers.at(1).dump();
  EXPECT_EQ(ranked.front(), "budget.txt");
  const Json& first = search.answers.at(1).at("ok").at(0);
  EXPECT_EQ(first.at("path"), root + "/budget.txt");
  EXPECT_EQ(first.at("is_dir"), false);
  // maxResults is 1, so the whole list can be compared and not only its first entry.
  EXPECT_EQ(found_names(search.answers.at(2)), std::vector<std::string>{"paella.txt"});
  const std::string log = search.answers.at(3).at("ok").get<std::string>();
  EXPECT_NE(log.find("Index complete: 5 files (5 chunks)"), std::string::npos) << log;
  // Comparing the whole array also shows that no other root has been registered in this home.
  EXPECT_EQ(search.answers.at(4).at("ok").at("indexed_roots"),
            Json::parse(R"([{"root":")" + root + R"(","file_count":5,"chunk_count":5}])"));
  // Ids 5 to 9 are the queries made of quotes, wildcards and operator-like text. Each must be
  // taken as a plain search that succeeds; an empty array is as good as one with hits.
  for (int id = 5; id <= 9; ++id)
    EXPECT_TRUE(search.answers.at(id).at("ok").is_array()) << search.answers.at(id).dump();
}

}  // namespace
