// Text out of XML-like markup, as arrays of Unicode characters: entity references, sequence
// search, the plain XML text walk and the XPS page walk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace text_extract {

// At most this many UTF-8 bytes of text are taken from one XML entry.
inline constexpr std::size_t kMaxEntryTextBytes = 1'000'000;

// Decodes the reference whose "&" stands at `start`: its text and the position after ";".
// A reference that is not one of the five names or a valid numeric character gives "&" and
// the position right after it.
std::pair<std::string, std::size_t> parse_entity(std::u32string_view chars, std::size_t start);

// The first position at or after `start` where `pattern` (UTF-8) stands whole.
std::optional<std::size_t> find_seq(std::u32string_view chars, std::size_t start, std::string_view pattern);

// The character data of an XML entry: references decoded, CDATA as written, comments and
// markup dropped, nothing put in place of a tag; at most kMaxEntryTextBytes bytes.
std::string xml_text(std::u32string_view chars);

// The values of every "UnicodeString" attribute of an XPS page, each followed by "\n".
std::string xps_text(std::u32string_view chars);

}  // namespace text_extract
