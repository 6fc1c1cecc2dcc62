/*
 * Text helpers on top of the UTF-8 stepper and ICU: the stepper cuts bytes into characters, ICU
 * supplies case mapping and the white space property. Functions that return string views point
 * into the caller's text, which must outlive them.
 */
#include "common/text.h"

#include <cstdint>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/utf8.h"

namespace common {

std::string lossy_utf8(std::string_view bytes) { return utf8::to_valid(bytes, utf8::Invalid::ReplaceSubpart); }

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

bool is_valid_utf8(std::string_view bytes) { return utf8::is_valid(bytes); }

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string to_lower(std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string out;
  if (ascii) {
    out.assign(text);
    for (auto& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  // ICU handles mappings that change the length, such as U+0130 becoming 'i' plus U+0307. The root
  // locale keeps 'I' from becoming a dotless i under Turkish settings.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

// Needs i < text.size(). The -1 tells ill-formed bytes apart from a real U+FFFD in the text.
std::int32_t next_code_point(std::string_view text, std::size_t& i) {
  const utf8::Step s = utf8::step(text, i, utf8::Invalid::ReplaceSubpart);
  i += s.length;
  return s.valid ? static_cast<std::int32_t>(s.value) : -1;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    // Continuation bytes look like 10xxxxxx and are skipped, so C3 A9 counts once.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const utf8::Step s = utf8::step(text, begin, utf8::Invalid::ReplaceSubpart);
    if (!s.valid || !is_white_space(s.value)) break;
    begin += s.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = utf8::previous_start(text, end, begin);
    const utf8::Step s = utf8::step(text, start, utf8::Invalid::ReplaceSubpart);
    // The length check matters for ill-formed text: in "a \x80" the step back from the end lands
    // on the space, whose one byte does not reach the end. Without the check the stray byte would
    // be trimmed along with it.
    if (!s.valid || start + s.length != end || !is_white_space(s.value)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// "a\r\nb\n" gives "a" and "b": after the last newline the text is empty and the loop ends. Empty
// text gives no lines, "\n" gives one empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace common
