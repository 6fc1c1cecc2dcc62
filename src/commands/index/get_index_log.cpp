#include "commands/index/get_index_log.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "common/text.h"

namespace commands {
namespace {

std::string tail_lines(std::string_view text, std::size_t keep) {
  std::deque<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lines.size() > keep) lines.pop_front();
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace

error::Result<std::string, std::string> get_index_log(const std::string& root) {
  const auto path = std::filesystem::path(root) / kIndexLogName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || ec) return std::string();
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf()) || in.bad()) {
    return error::err(fmt::format("Failed to read index log: {}", std::error_code(errno, std::generic_category()).message()));
  }
  const std::string body = std::move(text).str();
  if (!common::is_valid_utf8(body)) return error::err(std::string("Failed to read index log: stream did not contain valid UTF-8"));
  return tail_lines(body, kIndexLogTailLines);
}

}  // namespace commands
