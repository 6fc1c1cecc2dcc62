// Drives the real `sorvanta-headless` as a child process: requests in, answers out.
#pragma once

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/json.h"
#include "platform/child_process.h"
#include "support/temp_home.h"

namespace testsupport {

// Sends `requests` as {"id": i+1, "cmd": ..., "args": ...} lines, waits for the program to
// finish (it waits for the background work the requests started), and returns every line it
// wrote, answers and events, in order.
inline std::vector<common::Json> run_headless_lines(const std::vector<std::pair<std::string, common::Json>>& requests) {
  TempDir dir("sorvanta-headless");
  const auto input = dir.path() / "requests.jsonl";
  {
    std::ofstream out(input, std::ios::binary);
    int id = 0;
    for (const auto& [cmd, args] : requests) {
      out << common::dump_json(common::Json{{"id", ++id}, {"cmd", cmd}, {"args", args}}) << '\n';
    }
  }
  platform::ChildOptions options;
  options.stdin_path = input.string();
  auto outcome = platform::run_child({SORVANTA_HEADLESS_BIN}, std::chrono::seconds(120), options);
  if (!outcome) throw std::runtime_error("sorvanta-headless did not start: " + outcome.error().message());
  if (!outcome->succeeded()) throw std::runtime_error("sorvanta-headless failed: " + outcome->err);
  std::vector<common::Json> lines;
  std::istringstream text(outcome->out);
  for (std::string line; std::getline(text, line);) {
    auto value = common::parse_json(line, common::DuplicateKeys::Keep);
    if (!value) throw std::runtime_error("unreadable line: " + line);
    lines.push_back(std::move(value).value());
  }
  return lines;
}

// The answers of `run_headless_lines` by id (events are dropped).
inline std::map<int, common::Json> run_headless(const std::vector<std::pair<std::string, common::Json>>& requests) {
  std::map<int, common::Json> answers;
  for (auto& line : run_headless_lines(requests)) {
    if (!line.contains("id")) continue;
    const int id = line["id"].get<int>();
    answers[id] = std::move(line);
  }
  return answers;
}

}  // namespace testsupport
