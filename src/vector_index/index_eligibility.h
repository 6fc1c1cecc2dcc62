// Which files of a walked folder the index build takes: by size, kind and excluded folders.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vector_index {

// A path with one of these as a component (exact, case-sensitive) is never indexed.
inline constexpr std::array<std::string_view, 29> INDEX_EXCLUDED_DIRS = {
    "node_modules", ".git",    ".svn",      ".hg",         ".cargo",        ".rustup",     "dist",  "build",
    "out",          "target",  ".next",     ".nuxt",       ".cache",        "__pycache__", ".venv", "venv",
    ".env",         "env",     ".tox",      ".mypy_cache", ".pytest_cache", "vendor",      "Pods",  ".gradle",
    ".idea",        ".vscode", ".DS_Store", "DerivedData", ".swiftpm"};

inline constexpr std::uint64_t kMaxTextFileBytes = 524'288;   // 512 KiB
inline constexpr std::uint64_t kMaxPdfBytes = 52'428'800;     // 50 MiB
inline constexpr std::uint64_t kMaxOfficeBytes = 20'971'520;  // 20 MiB

// True when any component of the whole path is an excluded folder name.
bool has_excluded_component(const std::filesystem::path& path);

// Plain-text extensions (csv included), at most 512 KiB.
bool should_index_file(const std::filesystem::path& path, std::uint64_t size);
// Extension "pdf" in any case, at most 50 MiB.
bool should_index_pdf(const std::filesystem::path& path, std::uint64_t size);
// ZIP-based documents, at most 20 MiB.
bool should_index_office(const std::filesystem::path& path, std::uint64_t size);

}  // namespace vector_index
