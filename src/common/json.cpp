/*
 * Reads JSON text through nlohmann's event parser with two handlers, and holds small helpers for
 * lookup, floats and writing. Builder makes a full tree on its own stack of open containers, and
 * parse_json returns either that tree or the complaint the handler stored. LeadingMember builds no
 * tree: it counts depth and keeps one scalar, so what it found survives a later syntax error. In
 * both, a handler that returns false stops the parse at once.
 */
#include "common/json.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

namespace common {
namespace {

// Builds a value like nlohmann's DOM parser, but appends object members instead of
// replacing them, so repeated keys stay visible to the record readers.
class Builder {
 public:
  explicit Builder(DuplicateKeys mode) : mode_(mode) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
  bool string(Json::string_t& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
  // Opening a container pushes a frame, and closing it pops the frame and hands the finished value
  // to `put`, which attaches it to the parent. The parent's pending key waits in its own frame
  // meanwhile.
  bool start_object(std::size_t) {
    if (too_deep()) return false;
    stack_.push_back(Frame{Json::object(), {}});
    return true;
  }
  bool key(Json::string_t& k) {
    auto& frame = stack_.back();
    // Members are looked up one by one in an ordered object, so refusing duplicates costs time
    // quadratic in the number of keys of an object. Keep mode skips the lookup.
    if (mode_ == DuplicateKeys::Refuse && frame.value.contains(k)) {
      error_ = fmt::format("duplicate key `{}`", k);
      return false;
    }
    frame.key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    if (too_deep()) return false;
    stack_.push_back(Frame{Json::array(), {}});
    return true;
  }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = ex.what();
    return false;
  }

  Json take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    Json value;
    std::string key;
  };

  // Values deeper than the bound would later be copied, compared and written recursively.
  bool too_deep() {
    // The stack holds the containers already open, so 128 nested arrays are accepted and the
    // opening of the 129th is refused.
    if (stack_.size() < kMaxJsonDepth) return false;
    error_ = fmt::format("JSON nests deeper than {} levels", kMaxJsonDepth);
    return true;
  }
  bool close() {
    // Moved out before the pop, which destroys the frame; `put` must then see the parent on top,
    // or an empty stack for the root.
    Json done = std::move(stack_.back().value);
    stack_.pop_back();
    return put(std::move(done));
  }
  bool put(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    auto& frame = stack_.back();
    if (frame.value.is_array()) {
      frame.value.push_back(std::move(v));
    } else {
      // Appends to the underlying vector directly, since the object's own insertion would drop a
      // repeated key.
      auto& members = frame.value.get_ref<Json::object_t&>();
      members.push_back({std::move(frame.key), std::move(v)});
    }
    return true;
  }

  DuplicateKeys mode_;
  std::vector<Frame> stack_;
  Json root_;
  std::string error_;
};

// Follows the top-level object only, remembering the last scalar value given for one key.
// Nested values are skipped without being built, so any depth is fine.
class LeadingMember {
 public:
  explicit LeadingMember(std::string_view key) : key_(key) {}

  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool v) { return scalar(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return scalar(Json(v)); }
  bool string(Json::string_t& v) { return scalar(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return scalar(Json()); }
  bool start_object(std::size_t) { return open(true); }
  bool key(Json::string_t& k) {
    // Keys of nested objects are ignored, so the flag still describes the top-level member once a
    // nested value has closed.
    if (depth_ == 1) at_key_ = k == key_;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Json take() { return std::move(found_); }

 private:
  bool open(bool is_object) {
    if (depth_ == 0 && !is_object) return false;  // not an object: nothing to find
    // A container given for the key cancels an earlier scalar: {"id":1,"id":[2]} yields null, not
    // 1.
    if (depth_ == 1 && at_key_) found_ = nullptr;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  bool scalar(Json v) {
    if (depth_ == 1 && at_key_) found_ = std::move(v);
    // A scalar at depth 0 is the whole text, so there is no object to search and the parse stops.
    return depth_ > 0;
  }

  std::string_view key_;
  std::size_t depth_ = 0;
  bool at_key_ = false;
  Json found_;
};

}  // namespace

Json leading_member(std::string_view text, std::string_view key) {
  LeadingMember scan(key);
  // The result is ignored on purpose: for {"id":7,"x": the parse fails, yet 7 is already held and
  // is returned. Without strict mode, text after the closing brace is not examined.
  Json::sax_parse(text.begin(), text.end(), &scan, nlohmann::detail::input_format_t::json, /*strict=*/false,
                  /*ignore_comments=*/false);
  return scan.take();
}

error::Result<Json, std::string> parse_json(std::string_view text, DuplicateKeys mode) {
  Builder builder(mode);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/false);
  // The fallback text covers a parse that stopped without the handler storing a complaint.
  if (!ok) return error::err(builder.error().empty() ? std::string("invalid JSON") : builder.error());
  return builder.take();
}

const Json* find_last(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const Json* found = nullptr;
  // Runs to the end without stopping at a match, because the later occurrence must win. The
  // pointer refers into `object` and is valid only while that is alive and unchanged.
  for (const auto& [k, v] : object.get_ref<const Json::object_t&>()) {
    if (k == key) found = &v;
  }
  return found;
}

Json json_f32(float value) {
  if (!std::isfinite(value)) return Json(nullptr);
  // Widening 0.1f directly would give 0.10000000149011612; going through the text "0.1" gives the
  // double that prints as 0.1.
  const std::string shortest = fmt::format("{}", value);
  return Json(std::strtod(shortest.c_str(), nullptr));
}

std::string dump_json(const Json& value, int indent) {
  // The library's default error handler would throw on invalid UTF-8. A negative indent gives one
  // line.
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace common
