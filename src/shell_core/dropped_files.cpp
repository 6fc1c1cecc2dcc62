#include "shell_core/dropped_files.h"

#include "shell_core/asset_url.h"

namespace shell_core {
namespace {

constexpr std::string_view kFileScheme = "file://";

std::string_view trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

bool is_local_host(std::string_view host) { return host.empty() || host == "localhost"; }

// The path of one `file:` URI, or empty when the line names no local file.
std::string local_path_of(std::string_view uri) {
  if (uri.substr(0, kFileScheme.size()) != kFileScheme) return {};
  const std::string_view rest = uri.substr(kFileScheme.size());
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || !is_local_host(rest.substr(0, slash))) return {};
  std::string_view path = rest.substr(slash);
  path = path.substr(0, path.find_first_of("?#"));
  auto decoded = percent_decode(path);
  if (!decoded || decoded.value().size() < 2) return {};
  return std::move(decoded).value();
}

}  // namespace

std::vector<std::filesystem::path> local_paths_of_uri_list(std::string_view text) {
  std::vector<std::filesystem::path> paths;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string path = local_path_of(line);
    if (!path.empty()) paths.emplace_back(std::move(path));
  }
  return paths;
}

common::Json file_drag_payload(std::string_view phase, int x, int y, const std::vector<std::filesystem::path>& paths) {
  common::Json list = common::Json::array();
  for (const auto& path : paths) list.push_back(path.string());
  return common::Json{{"phase", phase}, {"x", x}, {"y", y}, {"paths", std::move(list)}};
}

}  // namespace shell_core
