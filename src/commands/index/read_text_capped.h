// Reading a text file for the index: bounded in bytes and characters.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_ops_fwd.h"

namespace commands {

inline constexpr std::size_t kMaxTextReadBytes = 4'194'304;  // 4 MiB
inline constexpr std::size_t kMaxIndexedChars = 100'000;

// The first 4 MiB of a regular file decoded as the text probe and classification decode it (a
// byte order mark, UTF-8, or the encoding the detector recognises; U+FFFD for what stays
// invalid), cut to 100,000 characters; nothing when the file cannot be read, starts as binary
// content (`text_extract::decode_text_unless_binary`) or the text is blank. Read through `files`.
std::optional<std::string> read_text_capped(const std::filesystem::path& path, platform::FileSystem& files);

}  // namespace commands
