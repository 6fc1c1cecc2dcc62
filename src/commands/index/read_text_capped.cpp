/*
 * Reads the head of a file as text for the index, with each failing step ending in nothing.
 */
#include "commands/index/read_text_capped.h"

#include "platform/file_read.h"
#include "text_extract/plain_text.h"
#include "vector_index/chars.h"

namespace commands {

std::optional<std::string> read_text_capped(const std::filesystem::path& path, platform::FileSystem& files) {
  auto bytes = platform::read_file_head(files, path.string(), kMaxTextReadBytes);
  if (!bytes) return std::nullopt;
  auto text = text_extract::decode_text_unless_binary(bytes.value());
  if (!text) return std::nullopt;
  text->resize(vector_index::chars::prefix(*text, kMaxIndexedChars).size());
  // Tested after the cut: a text whose first kMaxIndexedChars characters are blank gives nothing,
  // even if words follow.
  if (vector_index::chars::is_blank(*text)) return std::nullopt;
  return text;
}

}  // namespace commands
