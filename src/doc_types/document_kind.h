// Document kinds named by a path's extension: pure functions of the path text, never the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace doc_types {

enum class DocumentKind : std::uint8_t {
  Pdf = 0,
  Ofd = 1,
  Xps = 2,
  Word = 3,
  Spreadsheet = 4,
  Presentation = 5,
  PlainText = 6,
  Unsupported = 7,
};

// Extensions read as plain text, in table order. csv stands here for the index filter, but
// `document_kind` makes it a spreadsheet.
inline constexpr std::array<std::string_view, 38> PLAIN_TEXT_EXTENSIONS = {
    "txt",       "md",  "csv", "log",  "rtf", "json", "xml",  "yaml", "yml",   "toml", "ini", "conf", "env",
    "gitignore", "rs",  "ts",  "tsx",  "js",  "jsx",  "py",   "go",   "java",  "c",    "cpp", "h",    "hpp",
    "sh",        "bat", "ps1", "html", "htm", "css",  "scss", "sql",  "swift", "kt",   "rb",  "php"};

// The lower-cased text after the last dot of the file name; empty when the name has no dot,
// starts with its only dot (".env"), or ends in a dot.
std::string ext_lower(const std::filesystem::path& path);

DocumentKind document_kind(const std::filesystem::path& path);

// docx, xlsx, pptx, odt, ods, odp, ofd, xps.
bool is_zip_document(const std::filesystem::path& path);

}  // namespace doc_types
