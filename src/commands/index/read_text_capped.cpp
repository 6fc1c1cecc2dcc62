#include "commands/index/read_text_capped.h"

#include <fstream>

#include "common/text.h"
#include "vector_index/chars.h"

namespace commands {

std::optional<std::string> read_text_capped(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kMaxTextReadBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  std::string text = common::lossy_utf8(bytes);
  text.resize(vector_index::chars::prefix(text, kMaxIndexedChars).size());
  if (vector_index::chars::is_blank(text)) return std::nullopt;
  return text;
}

}  // namespace commands
