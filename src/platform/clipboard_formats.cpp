#include "platform/clipboard_formats.h"

#include <glib.h>

namespace platform {
namespace {

std::vector<std::string_view> clipboard_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> uris_from_uri_list(std::string_view text) {
  std::vector<std::string> uris;
  for (const std::string_view line : clipboard_lines(text)) {
    if (!line.empty() && !line.starts_with('#')) uris.emplace_back(line);
  }
  return uris;
}

std::vector<std::string> uris_from_gnome_copied_files(std::string_view text) {
  std::vector<std::string> uris;
  const auto lines = clipboard_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && (lines[i] == "copy" || lines[i] == "cut")) continue;
    if (!lines[i].empty()) uris.emplace_back(lines[i]);
  }
  return uris;
}

std::optional<std::string> path_from_file_uri(const std::string& uri) {
  gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  if (path == nullptr) return std::nullopt;
  std::string out(path);
  g_free(path);
  return out;
}

std::optional<std::string> file_uri_from_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return std::nullopt;
  std::string out(uri);
  g_free(uri);
  return out;
}

std::string uri_list_text(const std::vector<std::string>& uris) {
  std::string out;
  for (const auto& uri : uris) out += uri + "\r\n";
  return out;
}

std::string gnome_copied_files_text(const std::vector<std::string>& uris) { return "copy\n" + joined(uris, "\n"); }

}  // namespace platform
