// Reading a plain-text file: the first 8 MiB, its encoding recognised.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_ops_fwd.h"

namespace text_extract {

inline constexpr std::size_t kMaxPlainTextBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kTextProbeBytes = 8192;  // the first block, which tells text from binary

// The bytes of a text file as UTF-8: a byte order mark (UTF-8, UTF-16 LE/BE) decides and is
// dropped; without one, UTF-8 when the bytes are UTF-8 (a character cut at the end becomes
// U+FFFD) or mostly UTF-8, else the legacy encoding the detector recognises with confidence
// (GB18030, Shift_JIS, windows-1252 …), else UTF-8 with U+FFFD for each invalid sequence.
std::string decode_text_bytes(std::string_view bytes);

// `decode_text_bytes`, or nothing when the bytes start as binary content rather than text: a
// NUL byte in the first 8 KiB (unless a UTF-16 byte order mark leads), or more than a third of
// the characters of the first 8 KiB of the decoded text being U+FFFD (invalid sequences).
std::optional<std::string> decode_text_unless_binary(std::string_view bytes);

// The decoded first 8 MiB of a regular file; nothing when it cannot be read or holds only
// white space. Not trimmed. The file is read through `files`.
std::optional<std::string> read_plain_text(const std::filesystem::path& path, platform::FileSystem& files);

}  // namespace text_extract
