/*
 * Converts between clipboard text and local file paths. Incoming text is cut into trimmed lines,
 * the URIs are picked out, and `path_from_file_uri` accepts those naming a file on this machine;
 * outgoing URIs are joined into one of two text layouts. Entries that do not convert are dropped
 * without an error, so a list of paths can be shorter than the URIs it came from.
 */
#include "platform/clipboard_formats.h"

#include <memory>

#include <glib.h>

namespace platform {
namespace {

std::string_view trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Blank lines are kept, so an index is the true line number; a final newline adds no extra line.
// The views point into `text`.
std::vector<std::string_view> clipboard_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(trimmed(text.substr(0, end)));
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

bool is_this_machine(const char* host) {
  return host == nullptr || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0 ||
         g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// The still-encoded path of a `file:` URI of this machine; nothing for any other URI.
std::optional<std::string> encoded_local_path(std::string_view text) {
  // GLib takes C strings and would see only the part before a NUL.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string uri(text);
  // The flag leaves percent escapes in the path, so that they are decoded once, by the caller.
  // Decoded twice, "%2541" would become "%41" and then "A", another file's name.
  const std::unique_ptr<GUri, UriUnref> parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!parsed || g_ascii_strcasecmp(g_uri_get_scheme(parsed.get()), "file") != 0) return std::nullopt;
  if (!is_this_machine(g_uri_get_host(parsed.get()))) return std::nullopt;
  return std::string(g_uri_get_path(parsed.get()));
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
    // Only the first line can be the action word; the same word further down is kept as an entry.
    // The result does not tell a cut from a copy.
    if (i == 0 && (lines[i] == "copy" || lines[i] == "cut")) continue;
    if (!lines[i].empty()) uris.emplace_back(lines[i]);
  }
  return uris;
}

std::vector<std::string> local_paths_of_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  for (const auto& uri : uris_from_uri_list(text)) {
    if (auto path = path_from_file_uri(uri)) paths.push_back(std::move(*path));
  }
  return paths;
}

std::optional<std::string> path_from_file_uri(std::string_view uri) {
  const auto encoded = encoded_local_path(uri);
  if (!encoded || encoded->find('\0') != std::string::npos) return std::nullopt;
  // The path alone, without host, query or fragment, decoded by GLib's own file-URI rule.
  gchar* path = g_filename_from_uri(("file://" + *encoded).c_str(), nullptr, nullptr);
  if (path == nullptr) return std::nullopt;
  std::string out(path);
  g_free(path);
  // The root folder "/" alone is refused along with anything not absolute.
  if (out.size() < 2 || out.front() != '/') return std::nullopt;
  return out;
}

std::optional<std::string> file_uri_from_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // GLib gives null for a path that is not absolute, which becomes none here.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return std::nullopt;
  std::string out(uri);
  g_free(uri);
  return out;
}

std::string uri_list_text(const std::vector<std::string>& uris) {
  std::string out;
  // Each URI is ended, not just separated, by CR LF, so the last line has one too.
  for (const auto& uri : uris) out += uri + "\r\n";
  return out;
}

// Here newlines only separate, so none follows the last URI.
std::string gnome_copied_files_text(const std::vector<std::string>& uris) { return "copy\n" + joined(uris, "\n"); }

}  // namespace platform
