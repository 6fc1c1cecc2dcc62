/*
 * Feeds raw request lines to the headless binary on standard input and checks the JSON lines and
 * exit status that come back, mostly for requests that are malformed, too deep or too long. Each
 * test goes through run_host, which runs one child process to its end and returns the answers both
 * by id and in output order. The recurring rule is that a bad line costs one error answer and the
 * host carries on, so several tests put a good request last and expect it to succeed. The locale
 * test also changes this process's environment, which the child inherits.
 */
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/json.h"
#include "headless/limits.h"
#include "support/child.h"
#include "support/temp_home.h"

using common::Json;

namespace {

// The same answers in two views. `lines` keeps each one in output order, while `by_id` holds one
// answer per id, so only `lines` can tell how many came back.
struct Output {
  std::map<std::string, Json> by_id;  // answers keyed by their id's JSON text
  std::vector<Json> lines;
  int exit_status;
};

// Takes the input as raw text rather than as Json, so that tests can send lines that are not valid
// requests. Parsing starts after the child has ended, so `r.out` is its complete output.
Output run_host(const std::string& input) {
  auto r = testsupport::run_child({SORVANTA_HEADLESS_BIN}, input);
  Output o{{}, {}, r.exit_status};
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    Json j = Json::parse(line);  // every output line is one JSON object
    o.lines.push_back(j);
    // The key is the id as JSON text, so id 1 is found under "1". Answers with a null id all share
    // the key "null" and overwrite each other there, and tests that expect several must look in
    // `lines`.
    if (j.contains("id")) o.by_id[j["id"].dump()] = j;
  }
  return o;
}

}  // namespace

TEST(HeadlessHost, AnswersEachRequestOnOneLineAndExitsAtEndOfInput) {
  const std::string input =
      "{\"id\":1,\"cmd\":\"get_os_locale\",\"args\":{}}\n"
      "{\"id\":2,\"cmd\":\"cancel_task\",\"args\":{\"taskId\":5}}\n"
      "{\"id\":3,\"cmd\":\"cancel_task\",\"args\":{\"taskId\":-1}}\n"
      "{\"id\":4,\"cmd\":\"no_such_command\",\"args\":{}}\n"
      "{\"id\":5,\"cmd\":\"list_directory\",\"args\":{\"path\":42}}\n"
      "{\"id\":6,\"cmd\":\"cancel_task\"}\n";
  auto o = run_host(input);
  EXPECT_EQ(o.exit_status, 0);
  ASSERT_EQ(o.lines.size(), 6u) << testing::PrintToString(o.lines);
  EXPECT_TRUE(o.by_id["1"].contains("ok"));
  // No request in this run started a task 5, yet cancelling it is a success with a null result and
  // not an error.
  EXPECT_EQ(o.by_id["2"].dump(), R"({"id":2,"ok":null})");
  EXPECT_EQ(o.by_id["3"]["err"],
            "invalid args `taskId` for command `cancel_task`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(o.by_id["4"]["err"], "Command no_such_command not found");
  EXPECT_EQ(o.by_id["5"]["err"],
            "invalid args `path` for command `list_directory`: invalid type: integer `42`, expected a string");
  // Request 6 has no `args` at all, and it is reported as a missing key rather than as a malformed
  // request.
  EXPECT_EQ(o.by_id["6"]["err"],
            "invalid args `taskId` for command `cancel_task`: command cancel_task missing required key taskId");
}

TEST(HeadlessHost, LinesThatAreNotRequestsGetANullIdAndTheHostGoesOn) {
  const std::string input =
      "not json\n"
      "[1,2]\n"
      "{\"cmd\":\"get_os_locale\"}\n"
      "\n"
      "{\"id\":9,\"cmd\":\"get_os_locale\",\"args\":{}}\n";
  auto o = run_host(input);
  EXPECT_EQ(o.exit_status, 0);
  // Five lines go in and four answers come out, because the empty line gets none. The third line
  // names a valid command but has no id, so it is refused like the two that are not objects.
  ASSERT_EQ(o.lines.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(o.lines[i]["id"].is_null()) << o.lines[i];
    EXPECT_TRUE(o.lines[i]["err"].is_string()) << o.lines[i];
  }
  EXPECT_TRUE(o.by_id["9"].contains("ok"));
}

TEST(HeadlessHost, LocaleComesFromTheEnvironment) {
  // Under gettext's rules a LANGUAGE list outranks LC_ALL, so an inherited value is blanked before
  // LC_ALL is set. Both must be set before run_host, since the child takes its environment when it
  // starts.
  setenv("LANGUAGE", "", 1);
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  auto o = run_host("{\"id\":1,\"cmd\":\"get_os_locale\",\"args\":{}}\n");
  EXPECT_EQ(o.by_id["1"].dump(), R"({"id":1,"ok":"zh-CN"})");
  // "C" names no language, so the answer is a successful null.
  setenv("LC_ALL", "C", 1);
  o = run_host("{\"id\":1,\"cmd\":\"get_os_locale\",\"args\":{}}\n");
  EXPECT_EQ(o.by_id["1"].dump(), R"({"id":1,"ok":null})");
  unsetenv("LC_ALL");
}

TEST(HeadlessHost, EmptyInputExitsCleanly) {
  auto o = run_host("");
  EXPECT_EQ(o.exit_status, 0);
  EXPECT_TRUE(o.lines.empty());
}

namespace {

// `args` whose one value nests `depth - 1` arrays.
std::string deeply_nested_request(int id, std::size_t depth) {
  // `depth` counts the `args` object as one level and the arrays as the rest. It must be at least
  // 1, because `depth - 1` is unsigned and would wrap at 0.
  const std::string value = std::string(depth - 1, '[') + std::string(depth - 1, ']');
  return fmt::format("{{\"id\":{},\"cmd\":\"cancel_task\",\"args\":{{\"x\":{}}}}}\n", id, value);
}

}  // namespace

TEST(HeadlessHost, DeeplyNestedRequestsAreRefusedAndTheHostGoesOn) {
  // The request object adds one level around `args`: depth 126 makes 125 arrays plus two objects,
  // 127 levels, and passes, while 129 makes 130 levels and is refused against the limit of 128.
  auto o = run_host(deeply_nested_request(1, 70000) + deeply_nested_request(2, 129) + deeply_nested_request(3, 126) +
                    "{\"id\":4,\"cmd\":\"get_os_locale\",\"args\":{}}\n");
  EXPECT_EQ(o.exit_status, 0);
  ASSERT_EQ(o.lines.size(), 4u) << testing::PrintToString(o.lines);
  EXPECT_EQ(o.by_id["1"]["err"], "request is not JSON: JSON nests deeper than 128 levels");
  EXPECT_EQ(o.by_id["2"]["err"], "request is not JSON: JSON nests deeper than 128 levels");
  // Within the bound the request reaches its command.
  EXPECT_EQ(o.by_id["3"]["err"],
            "invalid args `taskId` for command `cancel_task`: command cancel_task missing required key taskId");
  EXPECT_TRUE(o.by_id["4"].contains("ok"));
}

TEST(HeadlessHost, OverLongLinesAreRefusedWithTheirIdWhenItLeads) {
  // The padding alone is as long as the limit, so whatever surrounds it pushes the line over.
  const std::string padding(headless::kMaxRequestBytes, 'x');
  // The first request has its id ahead of the padding and the second behind it, which decides
  // whether the refusal can name the id.
  const std::string input = "{\"id\":5,\"cmd\":\"get_os_locale\",\"args\":{\"pad\":\"" + padding + "\"}}\n" +
                            "{\"args\":{\"pad\":\"" + padding + "\"},\"id\":6}\n" +
                            "{\"id\":7,\"cmd\":\"get_os_locale\",\"args\":{}}";  // the last line may lack its newline
  auto o = run_host(input);
  EXPECT_EQ(o.exit_status, 0);
  ASSERT_EQ(o.lines.size(), 3u) << testing::PrintToString(o.lines);
  const std::string refusal = fmt::format("request is longer than {} bytes", headless::kMaxRequestBytes);
  EXPECT_EQ(o.by_id["5"].dump(), Json({{"id", 5}, {"err", refusal}}).dump());
  // The id of the second request lies beyond the limit, so its refusal carries null and is looked
  // up by position instead of by id.
  EXPECT_EQ(o.lines[1].dump(), Json({{"id", nullptr}, {"err", refusal}}).dump());
  EXPECT_TRUE(o.by_id["7"].contains("ok"));
}
