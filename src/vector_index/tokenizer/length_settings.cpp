/*
 * Reads the "truncation" and "padding" objects and applies them to token sequences. An absent
 * object gives an empty optional, meaning the step is skipped, while a malformed one is an error.
 * Truncation works on bare ids, before type ids and mask exist; padding works on the finished
 * encoding and must grow its three vectors alike.
 */
#include "vector_index/tokenizer/length_settings.h"

#include <algorithm>

#include <fmt/format.h>

#include "vector_index/tokenizer/json_fields.h"
#include "vector_index/tokenizer/limits.h"

namespace vector_index {

namespace {

// The direction names the side that is changed, and an absent one means right. Left truncation
// therefore removes the start and keeps the end, while left padding puts the fill before the ids.
TokResult<bool> direction_is_left(const nlohmann::json& spec, const std::string& where) {
  const auto* direction = find_field(spec, "direction");
  if (!direction) return false;
  if (*direction == "Left") return true;
  if (*direction == "Right") return false;
  return tok_error(where + ": unknown direction " + brief(*direction));
}

TokResult<std::size_t> size_field(const nlohmann::json& spec, const char* key, const std::string& where,
                                  std::size_t fallback) {
  const auto* value = find_field(spec, key);
  if (!value) return fallback;
  // Negative numbers, fractions and strings are all refused here, so the conversion below cannot
  // see a negative value.
  if (!value->is_number_unsigned()) return tok_error(where + ": \"" + key + "\" is not a count");
  return value->get<std::size_t>();
}

template <class T>
void pad_vector(std::vector<T>& values, std::size_t count, T fill, bool left) {
  values.insert(left ? values.begin() : values.end(), count, fill);
}

}  // namespace

TokResult<std::optional<Truncation>> parse_truncation(const nlohmann::json* spec) {
  if (!spec) return std::optional<Truncation>{};
  const std::string where = "truncation";
  if (!spec->is_object()) return tok_error(fmt::format("{} is not an object", where));
  auto max_length = size_field(*spec, "max_length", where, 0);
  if (!max_length) return tok_error(max_length.error());
  // `truncate` gets a single sequence, for which both accepted strategies come to the same cut.
  if (const auto* strategy = find_field(*spec, "strategy");
      strategy && *strategy != "LongestFirst" && *strategy != "OnlyFirst") {
    return tok_error(where + ": unsupported strategy " + brief(*strategy));
  }
  auto left = direction_is_left(*spec, where);
  if (!left) return tok_error(left.error());
  return std::optional<Truncation>{Truncation{max_length.value(), left.value()}};
}

TokResult<std::optional<Padding>> parse_padding(const nlohmann::json* spec) {
  if (!spec) return std::optional<Padding>{};
  const std::string where = "padding";
  if (!spec->is_object()) return tok_error(fmt::format("{} is not an object", where));
  Padding padding;
  const auto* strategy = find_field(*spec, "strategy");
  // The strategy is either an object such as {"Fixed": 128} or the string "BatchLongest". The
  // string leaves `fixed_length` empty, and the encoding's own length then serves as the target,
  // so only `pad_to_multiple_of` can add tokens.
  if (strategy && strategy->is_object() && find_field(*strategy, "Fixed")) {
    auto fixed = size_field(*strategy, "Fixed", where, 0);
    if (!fixed) return tok_error(fixed.error());
    padding.fixed_length = fixed.value();
  } else if (strategy && *strategy != "BatchLongest") {
    return tok_error(where + ": unsupported strategy " + brief(*strategy));
  }
  auto left = direction_is_left(*spec, where);
  if (!left) return tok_error(left.error());
  padding.pad_left = left.value();
  auto multiple = size_field(*spec, "pad_to_multiple_of", where, 0);
  auto pad_id = size_field(*spec, "pad_id", where, 0);
  auto pad_type_id = size_field(*spec, "pad_type_id", where, 0);
  for (const auto* value : {&multiple, &pad_id, &pad_type_id}) {
    if (!*value) return tok_error(value->error());
  }
  // Either setting alone can force a long row: a multiple of 1000 pads a single id to 1000 tokens.
  // So the larger of the two is held to the bound.
  const std::size_t longest = std::max(padding.fixed_length.value_or(0), multiple.value());
  if (longest > tokenizer_limits::kPaddedLength) {
    return tok_error(fmt::format("{}: pads to more than {} tokens", where, tokenizer_limits::kPaddedLength));
  }
  padding.multiple_of = multiple.value();
  padding.pad_id = static_cast<std::uint32_t>(pad_id.value());
  padding.pad_type_id = static_cast<std::uint32_t>(pad_type_id.value());
  return std::optional<Padding>{padding};
}

void truncate(std::vector<std::uint32_t>& ids, const Truncation& truncation, std::size_t limit) {
  // Without this return, `resize` would lengthen a short sequence with zero ids.
  if (ids.size() <= limit) return;
  if (truncation.keep_end) {
    // With 5 ids and a limit of 3, the first 2 are erased.
    ids.erase(ids.begin(), ids.end() - static_cast<std::ptrdiff_t>(limit));
  } else {
    ids.resize(limit);
  }
}

void pad(Encoding& encoding, const Padding& padding, std::size_t length) {
  // Rounds up to the next multiple: length 10 with multiple 8 has remainder 2, so 6 is added to
  // give 16. Testing for more than 1 first also keeps a multiple of 0 out of the division.
  if (padding.multiple_of > 1 && length % padding.multiple_of != 0) {
    length += padding.multiple_of - length % padding.multiple_of;
  }
  // An encoding already long enough is left as it is, never cut, and the unsigned subtraction
  // below cannot wrap.
  if (encoding.ids.size() >= length) return;
  const std::size_t count = length - encoding.ids.size();
  pad_vector(encoding.ids, count, padding.pad_id, padding.pad_left);
  pad_vector(encoding.type_ids, count, padding.pad_type_id, padding.pad_left);
  // The mask is 0 over the fill, on the same side as the fill ids, so it stays aligned with them.
  pad_vector(encoding.attention_mask, count, 0U, padding.pad_left);
}

}  // namespace vector_index
