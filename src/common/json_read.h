// Strict reading of JSON values into typed values, with the reader's complaint as the error:
// "invalid type: string \"x\", expected u32", "missing field `kind`", "duplicate field `pattern`".
#pragma once

#include <cstdint>
#include <functional>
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

// Reads a record given as a JSON object (or as an array of its fields in order).
// Known keys are read in document order; a repeated known key, a missing required one or
// an ill-typed value is refused; unknown keys are ignored.
template <class R>
class RecordReader {
 public:
  explicit RecordReader(std::string type_name) : type_name_(std::move(type_name)) {}

  template <class F>
  RecordReader& required(std::string name, F R::*member) {
    fields_.push_back({std::move(name), setter(member), true, {}});
    return *this;
  }
  // Absent (or null, for optional members) gives `fallback`.
  template <class F>
  RecordReader& defaulted(std::string name, F R::*member, F fallback = F{}) {
    auto set = setter(member);
    fields_.push_back({std::move(name), set, false, [member, fallback](R& r) { r.*member = fallback; }});
    return *this;
  }

  ReadResult<R> read(const Json& v) const {
    R record{};
    if (v.is_array()) return read_array(v, record);
    if (!v.is_object()) return error::err(invalid_type(v, type_name_));
    std::vector<bool> seen(fields_.size(), false);
    for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name != key) continue;
        if (seen[i]) return error::err(fmt::format("duplicate field `{}`", key));
        seen[i] = true;
        if (auto complaint = fields_[i].set(record, value)) return error::err(std::move(*complaint));
      }
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (seen[i]) continue;
      if (fields_[i].is_required) return error::err(fmt::format("missing field `{}`", fields_[i].name));
      fields_[i].fill_default(record);
    }
    return record;
  }

 private:
  struct Field {
    std::string name;
    std::function<std::optional<std::string>(R&, const Json&)> set;
    bool is_required;
    std::function<void(R&)> fill_default;
  };

  template <class F>
  static std::function<std::optional<std::string>(R&, const Json&)> setter(F R::*member) {
    return [member](R& r, const Json& v) -> std::optional<std::string> {
      auto value = read_json<F>(v);
      if (!value) return std::move(value).error();
      r.*member = std::move(value).value();
      return std::nullopt;
    };
  }

  ReadResult<R> read_array(const Json& v, R& record) const {
    if (v.size() > fields_.size()) {
      return error::err(fmt::format("invalid length {}, expected fewer elements in array", v.size()));
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i >= v.size()) {
        return error::err(fmt::format("invalid length {}, expected {} with {} elements", v.size(), type_name_,
                                      fields_.size()));
      }
      if (auto complaint = fields_[i].set(record, v[i])) return error::err(std::move(*complaint));
    }
    return std::move(record);
  }

  std::string type_name_;
  std::vector<Field> fields_;
};

}  // namespace common
