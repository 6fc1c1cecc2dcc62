// JSON values, reading with control over repeated keys, and number forms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "error/result.h"

namespace common {

// Objects keep their keys in insertion order.
using Json = nlohmann::ordered_json;

enum class DuplicateKeys {
  Keep,    // every occurrence stays in the object, in document order (lookups find the first)
  Refuse,  // a key given twice in one object makes the text unreadable
};

// Arrays and objects nested deeper than this are refused by `parse_json`.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Parses one JSON text; the error is the reader's complaint, "JSON nests deeper than 128
// levels" for a value nested deeper than `kMaxJsonDepth`.
error::Result<Json, std::string> parse_json(std::string_view text, DuplicateKeys mode);

// The last scalar value that the top-level object of `text` gives for `key`, read up to where
// the text stops being JSON (so a request can be answered by its id even when it cannot be
// read whole); null when there is none or the text is not an object.
Json leading_member(std::string_view text, std::string_view key);

// The last occurrence of `key` in an object, or null when absent or not an object.
const Json* find_last(const Json& object, std::string_view key);

// A 32-bit float as JSON: its shortest decimal form that reads back to the same value;
// null when not finite.
Json json_f32(float value);

// A JSON text with non-ASCII characters written as they are and invalid UTF-8 replaced.
std::string dump_json(const Json& value, int indent = -1);

}  // namespace common
