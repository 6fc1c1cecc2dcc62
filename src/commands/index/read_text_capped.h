// Reading a text file for the index: bounded in bytes and characters.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace commands {

inline constexpr std::size_t kMaxTextReadBytes = 4'194'304;  // 4 MiB
inline constexpr std::size_t kMaxIndexedChars = 100'000;

// The first 4 MiB decoded as UTF-8 (U+FFFD for invalid sequences), cut to 100,000 characters;
// nothing when the file cannot be read or the text is blank.
std::optional<std::string> read_text_capped(const std::filesystem::path& path);

}  // namespace commands
