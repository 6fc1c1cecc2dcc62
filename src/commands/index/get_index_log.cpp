/*
 * Answers the end of a root's build log as text. A log without a status gives an empty answer;
 * otherwise the file is opened, its end is read, checked as UTF-8 and cut down to the last lines.
 * The start of the read is moved to a line start before the UTF-8 check, since a read that begins
 * inside a multi-byte character would fail it.
 */
#include "commands/index/get_index_log.h"

#include <deque>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "common/text.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"

namespace commands {
namespace {

// Only views into `text` are kept, at most `keep` of them. A final "\n" adds no empty line: with
// `keep` 2, "a\nb\r\nc\n" gives "b\nc".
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

// The last `limit` bytes of the file from the start of a line (all of a shorter file).
error::Result<std::string, std::string> read_tail(const platform::RegularFile& file, std::uint64_t limit) {
  // One byte before the cut tells whether the cut falls at the start of a line.
  const std::uint64_t size = file.size();
  // With a limit of 10 and a size of 25 this is 14: eleven bytes are read, and if byte 14 is "\n"
  // only that byte is erased and the line starting at 15 stays whole.
  const std::uint64_t from = size > limit ? size - limit - 1 : 0;
  auto bytes = file.read_text_at(from, size - from);
  if (!bytes || from == 0) return bytes;
  const auto line_end = bytes->find('\n');
  if (line_end != std::string::npos) bytes->erase(0, line_end + 1);
  return bytes;
}

}  // namespace

error::Result<std::string, std::string> get_index_log(const std::string& root, platform::FileSystem& files) {
  const auto path = std::filesystem::path(root) / kIndexLogName;
  if (!files.status(path, false)) return std::string();
  auto file = files.open_regular(path, platform::Links::Refuse);
  if (!file) return error::err(fmt::format("Failed to read index log: {}", file.error().message()));
  auto body = read_tail(file.value(), kIndexLogReadLimit);
  if (!body) return error::err(fmt::format("Failed to read index log: {}", body.error()));
  if (!common::is_valid_utf8(*body)) {
    return error::err(std::string("Failed to read index log: stream did not contain valid UTF-8"));
  }
  return tail_lines(*body, kIndexLogTailLines);
}

}  // namespace commands
