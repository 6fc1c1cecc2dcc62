// The clipboard's file-list formats: "text/uri-list" and GNOME's "x-special/gnome-copied-files"
// ("copy" or "cut", then one URI per line), and file URIs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The URIs of a text/uri-list, in order: one a line (CRLF or LF, blanks and tabs around it
// trimmed), "#" lines and empty lines skipped.
std::vector<std::string> uris_from_uri_list(std::string_view text);

// The local files a text/uri-list names, in order: `path_from_file_uri` of each URI, those that
// name none left out. The one reader of the clipboard's lists and of files dropped on the window.
std::vector<std::string> local_paths_of_uri_list(std::string_view text);

// The URIs of an x-special/gnome-copied-files text, in order.
std::vector<std::string> uris_from_gnome_copied_files(std::string_view text);

// The local path a `file:` URI names. Only a file of this machine counts: the host is empty,
// "localhost" or this host's name (in any case). Query and fragment are no part of the path; the
// path is percent-decoded and must be absolute and more than "/" alone. Nothing for anything else
// (another scheme or machine, a bad escape, an escaped NUL or "/").
std::optional<std::string> path_from_file_uri(std::string_view uri);

// The file URI of an absolute path; nothing for a relative one.
std::optional<std::string> file_uri_from_path(const std::string& path);

// "a\r\nb\r\n".
std::string uri_list_text(const std::vector<std::string>& uris);

// "copy\na\nb": what file managers offer after a copy.
std::string gnome_copied_files_text(const std::vector<std::string>& uris);

}  // namespace platform
