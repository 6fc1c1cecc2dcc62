// Writing values straight to JSON text, without building a tree first. The text is the one
// `dump_json` gives for the same value: compact, keys in the order written, non-ASCII
// characters as they are, invalid UTF-8 replaced by U+FFFD, 32-bit floats in their shortest
// form that reads back (as `json_f32`).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace common {

// A complete JSON text as `JsonWriter` writes it.
struct JsonText {
  std::string text;

  bool operator==(const JsonText&) const = default;
};

// Appends JSON to one string. The caller writes a well-formed sequence (a key before each
// member's value); the writer places the commas.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void null() {
    value_start();
    out_ += "null";
  }
  void boolean(bool v) {
    value_start();
    out_ += v ? "true" : "false";
  }
  void number(std::uint64_t v);
  void number(std::int64_t v);
  void number(double v);     // null when not finite
  void number_f32(float v);  // its shortest decimal form, as a double; null when not finite
  void string(std::string_view v);
  void raw(std::string_view json);  // a complete JSON text taken as one value
  void begin_object() { open('{'); }
  void key(std::string_view name);
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

 private:
  void open(char bracket) {
    value_start();
    out_ += bracket;
    first_ = true;
  }
  void close(char bracket) {
    out_ += bracket;
    first_ = false;
  }
  void value_start() {
    if (after_key_) {
      after_key_ = false;
    } else if (!first_) {
      out_ += ',';
    }
    first_ = false;
  }

  std::string& out_;
  bool first_ = true;
  bool after_key_ = false;
};

// Appends `s` as a JSON string, quotes included, exactly as `dump_json` writes it (control
// characters escaped, invalid UTF-8 replaced); with `ascii_only` every character from U+007F
// on is escaped too, as nlohmann's `ensure_ascii` does.
void append_json_string(std::string& out, std::string_view s, bool ascii_only = false);

// The same JSON text with every character from U+007F on escaped (surrogate pairs above
// U+FFFF): what `Json::dump` with `ensure_ascii` gives for the value. `json` must be valid UTF-8,
// as every text of `JsonWriter` is.
std::string ascii_json(std::string_view json);

// Specialised for every type written as JSON: `static void write(JsonWriter&, const T&)`.
template <class T>
struct JsonWrite;

template <class T>
void write_json(JsonWriter& w, const T& value) {
  JsonWrite<T>::write(w, value);
}

template <class T>
JsonText to_json_text(const T& value) {
  JsonText out;
  JsonWriter w(out.text);
  write_json(w, value);
  return out;
}

template <>
struct JsonWrite<std::string> {
  static void write(JsonWriter& w, const std::string& v) { w.string(v); }
};
template <>
struct JsonWrite<std::string_view> {
  static void write(JsonWriter& w, std::string_view v) { w.string(v); }
};
template <>
struct JsonWrite<bool> {
  static void write(JsonWriter& w, bool v) { w.boolean(v); }
};
template <>
struct JsonWrite<std::uint32_t> {
  static void write(JsonWriter& w, std::uint32_t v) { w.number(std::uint64_t{v}); }
};
template <>
struct JsonWrite<std::uint64_t> {
  static void write(JsonWriter& w, std::uint64_t v) { w.number(v); }
};
template <>
struct JsonWrite<std::int64_t> {
  static void write(JsonWriter& w, std::int64_t v) { w.number(v); }
};
template <>
struct JsonWrite<float> {
  static void write(JsonWriter& w, float v) { w.number_f32(v); }
};
template <>
struct JsonWrite<double> {
  static void write(JsonWriter& w, double v) { w.number(v); }
};
template <>
struct JsonWrite<std::nullptr_t> {
  static void write(JsonWriter& w, std::nullptr_t) { w.null(); }
};
// A value that is already a tree (events, answers that pass JSON through).
template <>
struct JsonWrite<Json> {
  static void write(JsonWriter& w, const Json& v) { w.raw(dump_json(v)); }
};
template <>
struct JsonWrite<JsonText> {
  static void write(JsonWriter& w, const JsonText& v) { w.raw(v.text); }
};

template <class T>
struct JsonWrite<std::optional<T>> {
  static void write(JsonWriter& w, const std::optional<T>& v) {
    if (v) {
      write_json(w, *v);
    } else {
      w.null();
    }
  }
};

template <class T>
struct JsonWrite<std::vector<T>> {
  static void write(JsonWriter& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& item : v) write_json(w, item);
    w.end_array();
  }
};

// Keys in the map's order.
template <class T>
struct JsonWrite<std::map<std::string, T>> {
  static void write(JsonWriter& w, const std::map<std::string, T>& v) {
    w.begin_object();
    for (const auto& [key, item] : v) {
      w.key(key);
      write_json(w, item);
    }
    w.end_object();
  }
};

}  // namespace common
