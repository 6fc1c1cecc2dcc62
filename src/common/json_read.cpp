/*
 * Converts single JSON values to C++ types without coercion and words the complaint when one does
 * not fit. Each reader checks the stored JSON type first. A wrong kind of value gives "invalid
 * type", and an integer outside the target's range gives "invalid value"; both describe the
 * offending value through describe_json.
 */
#include "common/json_read.h"

#include <cmath>
#include <limits>

namespace common {

std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    // Signed and unsigned integers are fetched separately, so that values above the signed 64-bit
    // maximum print correctly.
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
    // Dumped as JSON, so the text appears quoted and escaped.
    case Json::value_t::string: return fmt::format("string {}", dump_json(v));
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

std::string invalid_type(const Json& v, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json(v), expected);
}

std::string invalid_value(const Json& v, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe_json(v), expected);
}

namespace {

template <class U>
ReadResult<U> read_unsigned(const Json& v, std::string_view expected) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    // For u32, 4294967296 is one too many and gives "invalid value: integer `4294967296`, expected
    // u32". For u64 this test cannot be true.
    if (n > std::numeric_limits<U>::max()) return error::err(invalid_value(v, expected));
    return static_cast<U>(n);
  }
  // Unsigned values have returned above, so in parsed text this is a negative number: right kind,
  // wrong range. A float such as 5.0 falls through to "invalid type", as does an integer too large
  // for 64 bits, which the parser stores as a float.
  if (v.is_number_integer()) return error::err(invalid_value(v, expected));
  return error::err(invalid_type(v, expected));
}

}  // namespace

ReadResult<std::string> JsonRead<std::string>::read(const Json& v) {
  if (!v.is_string()) return error::err(invalid_type(v, "a string"));
  return v.get<std::string>();
}

ReadResult<bool> JsonRead<bool>::read(const Json& v) {
  if (!v.is_boolean()) return error::err(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

ReadResult<std::uint32_t> JsonRead<std::uint32_t>::read(const Json& v) {
  return read_unsigned<std::uint32_t>(v, "u32");
}

ReadResult<std::uint64_t> JsonRead<std::uint64_t>::read(const Json& v) {
  return read_unsigned<std::uint64_t>(v, "u64");
}

ReadResult<float> JsonRead<float>::read(const Json& v) {
  if (!v.is_number()) return error::err(invalid_type(v, "f32"));
  // Integers are accepted too and may be rounded: 16777217 becomes 16777216, as a float holds 24
  // significant bits.
  return static_cast<float>(v.get<double>());
}

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

}  // namespace common
