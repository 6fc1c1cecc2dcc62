// Records that cross as JSON, declared once: one field list drives the strict reader, the
// direct text writer and the conversion to a JSON tree.
//
//   template <>
//   struct common::JsonRecord<Point> {
//     static constexpr std::string_view name = "struct Point";
//     static constexpr auto fields = std::tuple{common::required("x", &Point::x),
//                                               common::defaulted("y", &Point::y)};
//   };
//
// Written: an object with the fields' keys in list order (or, with `as_tuple`, an array of the
// values); `record_tree` can put the keys in alphabetical order instead. Read: an object whose known keys are taken in
// document order; a known key given twice, a required key missing or an ill-typed value is refused with the reader's
// complaint; unknown keys are ignored; an absent defaulted key keeps the member's initial value. An array of the fields
// in order is read too.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "common/json.h"
#include "common/json_read.h"
#include "common/json_write.h"

namespace common {

enum class Presence { Required, Defaulted };

// The order of an object's keys: as the field list declares them, or sorted by name (the scan
// events' payloads).
enum class KeyOrder { Declared, Alphabetical };

template <class R, class F>
struct Field {
  using Record = R;
  using Type = F;
  std::string_view name;
  F R::*member;
  Presence presence;
};

template <class R, class F>
constexpr Field<R, F> required(std::string_view name, F R::*member) {
  return {name, member, Presence::Required};
}
// Absent (or null, for optional members) leaves the member as the record starts it.
template <class R, class F>
constexpr Field<R, F> defaulted(std::string_view name, F R::*member) {
  return {name, member, Presence::Defaulted};
}

// Specialised for every record: `name` (as complaints call it, "struct FileEntry") and
// `fields`, a tuple of `required`/`defaulted`; optionally `as_tuple = true` for a record
// that crosses as a fixed-size array (its complaints say "a tuple of size N").
template <class R>
struct JsonRecord;

template <class R>
concept Record = requires {
  JsonRecord<R>::name;
  JsonRecord<R>::fields;
};

namespace record_detail {

template <class R>
constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(JsonRecord<R>::fields)>>;

template <class R>
constexpr bool as_tuple() {
  if constexpr (requires { JsonRecord<R>::as_tuple; }) {
    return JsonRecord<R>::as_tuple;
  } else {
    return false;
  }
}

// Calls `f` with the field at `index`.
template <class R, class F>
void with_field(std::size_t index, F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((index == I ? (f(std::get<I>(JsonRecord<R>::fields)), 0) : 0), ...);
  }
  (std::make_index_sequence<field_count<R>>{});
}

// Reads one field's value into the record; the complaint when it does not read.
template <class R>
std::optional<std::string> set_field(std::size_t index, R& record, const Json& value) {
  std::optional<std::string> complaint;
  with_field<R>(index, [&](const auto& field) {
    using F = typename std::remove_cvref_t<decltype(field)>::Type;
    auto read = read_json<F>(value);
    if (!read) {
      complaint = std::move(read).error();
    } else {
      record.*(field.member) = std::move(read).value();
    }
  });
  return complaint;
}

template <class R>
constexpr auto field_names = std::apply(
    [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; }, JsonRecord<R>::fields);

template <class R>
constexpr auto field_required =
    std::apply([](const auto&... f) { return std::array<bool, sizeof...(f)>{(f.presence == Presence::Required)...}; },
               JsonRecord<R>::fields);

// The field indexes by key, alphabetically.
template <class R>
constexpr auto alphabetical_fields = [] {
  std::array<std::size_t, field_count<R>> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [](std::size_t a, std::size_t b) { return field_names<R>[a] < field_names<R>[b]; });
  return order;
}();

template <class R>
ReadResult<R> read_object(const Json& v) {
  constexpr std::size_t n = field_count<R>;
  R record{};
  std::array<bool, n> seen{};
  for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
    for (std::size_t i = 0; i < n; ++i) {
      if (field_names<R>[i] != key) continue;
      if (seen[i]) return error::err(fmt::format("duplicate field `{}`", key));
      seen[i] = true;
      if (auto complaint = set_field(i, record, value)) return error::err(std::move(*complaint));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!seen[i] && field_required<R>[i]) return error::err(fmt::format("missing field `{}`", field_names<R>[i]));
  }
  return record;
}

// A struct read from an array takes its elements in order and complains of a short array
// only where it runs out.
template <class R>
ReadResult<R> read_struct_array(const Json& v) {
  constexpr std::size_t n = field_count<R>;
  if (v.size() > n) return error::err(fmt::format("invalid length {}, expected fewer elements in array", v.size()));
  R record{};
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= v.size()) {
      return error::err(
          fmt::format("invalid length {}, expected {} with {} elements", v.size(), JsonRecord<R>::name, n));
    }
    if (auto complaint = set_field(i, record, v[i])) return error::err(std::move(*complaint));
  }
  return record;
}

// A tuple must be an array of exactly its size.
template <class R>
ReadResult<R> read_tuple(const Json& v) {
  constexpr std::size_t n = field_count<R>;
  const std::string expected = fmt::format("a tuple of size {}", n);
  if (!v.is_array()) return error::err(invalid_type(v, expected));
  if (v.size() < n) return error::err(fmt::format("invalid length {}, expected {}", v.size(), expected));
  if (v.size() > n) return error::err(fmt::format("invalid length {}, expected fewer elements in array", v.size()));
  R record{};
  for (std::size_t i = 0; i < n; ++i) {
    if (auto complaint = set_field(i, record, v[i])) return error::err(std::move(*complaint));
  }
  return record;
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A member as a tree value: 32-bit floats by their shortest form, like the text writer.
template <class F>
Json tree_value(const F& value) {
  if constexpr (std::is_same_v<F, float>) {
    return json_f32(value);
  } else if constexpr (IsOptional<F>::value) {
    return value ? tree_value(*value) : Json();
  } else {
    return Json(value);
  }
}

}  // namespace record_detail

template <Record R>
struct JsonRead<R> {
  static ReadResult<R> read(const Json& v) {
    if constexpr (record_detail::as_tuple<R>()) {
      return record_detail::read_tuple<R>(v);
    } else {
      if (v.is_array()) return record_detail::read_struct_array<R>(v);
      if (!v.is_object()) return error::err(invalid_type(v, JsonRecord<R>::name));
      return record_detail::read_object<R>(v);
    }
  }
};

template <Record R>
struct JsonWrite<R> {
  static void write(JsonWriter& w, const R& record) {
    constexpr bool tuple = record_detail::as_tuple<R>();
    tuple ? w.begin_array() : w.begin_object();
    std::apply(
        [&](const auto&... field) {
          ((tuple ? void() : w.key(field.name), write_json(w, record.*(field.member))), ...);
        },
        JsonRecord<R>::fields);
    tuple ? w.end_array() : w.end_object();
  }
};

// The record as a JSON tree, for payloads that are built as trees; an object's keys in `order`.
template <Record R>
Json record_tree(const R& record, KeyOrder order = KeyOrder::Declared) {
  constexpr bool tuple = record_detail::as_tuple<R>();
  if constexpr (!tuple) {
    if (order == KeyOrder::Alphabetical) {
      Json j = Json::object();
      for (std::size_t i : record_detail::alphabetical_fields<R>) {
        record_detail::with_field<R>(i, [&](const auto& field) {
          j.get_ref<Json::object_t&>().emplace_back(std::string(field.name),
                                                    record_detail::tree_value(record.*(field.member)));
        });
      }
      return j;
    }
  }
  Json j = tuple ? Json::array() : Json::object();
  std::apply(
      [&](const auto&... field) {
        if constexpr (tuple) {
          (j.push_back(record_detail::tree_value(record.*(field.member))), ...);
        } else {
          (j.get_ref<Json::object_t&>().emplace_back(std::string(field.name),
                                                     record_detail::tree_value(record.*(field.member))),
           ...);
        }
      },
      JsonRecord<R>::fields);
  return j;
}

}  // namespace common

// `Json(record)` for every record.
template <common::Record R>
struct nlohmann::adl_serializer<R, void> {
  static void to_json(common::Json& j, const R& record) { j = common::record_tree(record); }
};
