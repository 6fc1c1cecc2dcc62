#pragma once
// Checked access to the fields of tokenizer.json objects.

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/utf8.h"
#include "vector_index/tokenizer/result.h"

namespace vector_index {

// The member `key` of `object` when it exists and is not null, else nullptr.
inline const nlohmann::json* find_field(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

inline TokResult<std::string> string_field(const nlohmann::json& object, std::string_view key, std::string_view where) {
  const nlohmann::json* value = find_field(object, key);
  if (!value || !value->is_string()) {
    return tok_error(fmt::format("{}: missing string field \"{}\"", where, key));
  }
  return value->get<std::string>();
}

// A boolean member, `fallback` when absent.
inline TokResult<bool> bool_field(const nlohmann::json& object, std::string_view key, std::string_view where,
                                  bool fallback) {
  const nlohmann::json* value = find_field(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) {
    return tok_error(fmt::format("{}: field \"{}\" is not a boolean", where, key));
  }
  return value->get<bool>();
}

// A value as an error text may show it: a scalar as JSON, cut after 64 bytes; a list or an
// object only by its kind (it may be huge or nested without end).
inline std::string brief(const nlohmann::json& value) {
  if (value.is_array()) return "a list";
  if (value.is_object()) return "an object";
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  constexpr std::size_t kShown = 64;
  if (text.size() > kShown) {
    text.resize(common::utf8::previous_start(text, kShown + 1));  // not within a character
    text += "...";
  }
  return text;
}

// The "type" member of a component object.
inline TokResult<std::string> component_type(const nlohmann::json& spec, std::string_view stage) {
  if (!spec.is_object()) return tok_error(fmt::format("{} is not an object", stage));
  return string_field(spec, "type", stage);
}

}  // namespace vector_index
