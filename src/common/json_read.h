// Strict reading of JSON values into typed values, with the reader's complaint as the error:
// "invalid type: string \"x\", expected u32", "missing field `kind`", "duplicate field `pattern`".
// Records read by their field lists are in `json_record.h`.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/json.h"
#include "error/result.h"

namespace common {

template <class T>
using ReadResult = error::Result<T, std::string>;

// How a value looks to a complaint: `string "x"`, `integer `5``, `map`...
std::string describe_json(const Json& value);
std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(const Json& value, std::string_view expected);

// A command argument that does not read: "invalid args `{key}` for command `{command}`: {reason}".
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

// Specialised for every type that crosses as JSON.
template <class T>
struct JsonRead;

template <class T>
ReadResult<T> read_json(const Json& value) {
  return JsonRead<T>::read(value);
}

template <>
struct JsonRead<std::string> {
  static ReadResult<std::string> read(const Json& v);
};
template <>
struct JsonRead<bool> {
  static ReadResult<bool> read(const Json& v);
};
template <>
struct JsonRead<std::uint32_t> {
  static ReadResult<std::uint32_t> read(const Json& v);
};
template <>
struct JsonRead<std::uint64_t> {
  static ReadResult<std::uint64_t> read(const Json& v);
};
// Any JSON number, narrowed to 32 bits.
template <>
struct JsonRead<float> {
  static ReadResult<float> read(const Json& v);
};

// Null or absent reads as nothing.
template <class T>
struct JsonRead<std::optional<T>> {
  static ReadResult<std::optional<T>> read(const Json& v) {
    if (v.is_null()) return std::optional<T>{};
    auto inner = read_json<T>(v);
    if (!inner) return error::err(std::move(inner).error());
    return std::optional<T>(std::move(inner).value());
  }
};

template <class T>
struct JsonRead<std::vector<T>> {
  static ReadResult<std::vector<T>> read(const Json& v) {
    if (!v.is_array()) return error::err(invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& item : v) {
      auto r = read_json<T>(item);
      if (!r) return error::err(std::move(r).error());
      out.push_back(std::move(r).value());
    }
    return out;
  }
};

// A JSON object as a map; a repeated key keeps its last value.
template <class T>
struct JsonRead<std::map<std::string, T>> {
  static ReadResult<std::map<std::string, T>> read(const Json& v) {
    if (!v.is_object()) return error::err(invalid_type(v, "a map"));
    std::map<std::string, T> out;
    for (const auto& [k, item] : v.get_ref<const Json::object_t&>()) {
      auto r = read_json<T>(item);
      if (!r) return error::err(std::move(r).error());
      out.insert_or_assign(k, std::move(r).value());
    }
    return out;
  }
};

}  // namespace common
