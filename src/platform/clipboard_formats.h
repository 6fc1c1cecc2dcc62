// The clipboard's file-list formats: "text/uri-list" and GNOME's "x-special/gnome-copied-files"
// ("copy" or "cut", then one URI per line), and file URIs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The URIs of a text/uri-list, in order (comment and empty lines skipped).
std::vector<std::string> uris_from_uri_list(std::string_view text);

// The URIs of an x-special/gnome-copied-files text, in order.
std::vector<std::string> uris_from_gnome_copied_files(std::string_view text);

// The local path a file URI stands for; nothing for other URIs.
std::optional<std::string> path_from_file_uri(const std::string& uri);

// The file URI of an absolute path; nothing for a relative one.
std::optional<std::string> file_uri_from_path(const std::string& path);

// "a\r\nb\r\n".
std::string uri_list_text(const std::vector<std::string>& uris);

// "copy\na\nb": what file managers offer after a copy.
std::string gnome_copied_files_text(const std::vector<std::string>& uris);

}  // namespace platform
