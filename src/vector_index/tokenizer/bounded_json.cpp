/*
 * Parses JSON through nlohmann's event interface, so that limits apply while the tree is being
 * built. The byte size is checked first; then each event that adds a value, key or container is
 * counted before it is passed on to the library's tree builder. A refused event returns false,
 * which ends the parse, and the stored refusal becomes the error text.
 */
#include "vector_index/tokenizer/bounded_json.h"

#include <fmt/format.h>

namespace vector_index {

namespace {

using Json = nlohmann::json;

// nlohmann's own tree builder behind a gate that counts depth and values; returning false stops
// the parser at once.
class BoundedBuilder {
 public:
  // `root` and `bounds` are held by reference, so both must outlive the builder.
  BoundedBuilder(Json& root, const JsonBounds& bounds) : tree_(root, /*allow_exceptions=*/false), bounds_(bounds) {}

  bool null() { return value() && tree_.null(); }
  bool boolean(bool v) { return value() && tree_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return value() && tree_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return value() && tree_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return value() && tree_.number_float(v, s); }
  bool string(Json::string_t& v) { return value() && tree_.string(v); }
  bool binary(Json::binary_t& v) { return value() && tree_.binary(v); }
  // Keys count as well: {"a":1} uses three values, the object, the key and the number.
  bool key(Json::string_t& k) { return value() && tree_.key(k); }
  // The order matters: both counters must agree before the tree builder allocates anything for the
  // container.
  bool start_object(std::size_t n) { return value() && deeper() && tree_.start_object(n); }
  bool end_object() {
    // Depth counts the containers open now, so siblings do not add up: [[],[]] reaches 2, not 3.
    --depth_;
    return tree_.end_object();
  }
  bool start_array(std::size_t n) { return value() && deeper() && tree_.start_array(n); }
  bool end_array() {
    --depth_;
    return tree_.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    refusal_ = std::string("is not valid JSON: ") + e.what();
    return false;
  }

  const std::string& refusal() const { return refusal_; }

 private:
  bool value() {
    // Exactly `max_values` values pass; the next one is refused.
    if (++values_ <= bounds_.max_values) return true;
    refusal_ = fmt::format("has more than {} JSON values", bounds_.max_values);
    return false;
  }
  bool deeper() {
    if (++depth_ <= bounds_.max_depth) return true;
    refusal_ = fmt::format("nests JSON more than {} levels deep", bounds_.max_depth);
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> tree_;
  const JsonBounds& bounds_;
  std::size_t depth_ = 0;
  std::size_t values_ = 0;
  std::string refusal_;
};

}  // namespace

TokResult<Json> parse_bounded_json(std::string_view text, const JsonBounds& bounds) {
  if (text.size() > bounds.max_bytes) {
    return tok_error(fmt::format("is {} bytes, more than the {} a tokenizer may have", text.size(), bounds.max_bytes));
  }
  Json root;
  BoundedBuilder builder(root, bounds);
  // A bound refusal stops the parser without a call to `parse_error`, so the message naming the
  // bound is not overwritten.
  if (!Json::sax_parse(text, &builder) || !builder.refusal().empty()) {
    return tok_error(builder.refusal().empty() ? std::string("is not valid JSON") : builder.refusal());
  }
  return root;
}

}  // namespace vector_index
