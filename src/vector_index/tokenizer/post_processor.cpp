/*
 * Builds an ordered list of pieces that puts special tokens around one text, then lays out the
 * final ids from it. from_json reduces the types it accepts to the same form in single_, where a
 * piece stands either for the text's own ids or for fixed special ids. added_tokens and apply just
 * walk that list and do not know which type it came from. The three vectors of the Encoding that
 * apply returns have equal length.
 */
#include "vector_index/tokenizer/post_processor.h"

#include "vector_index/tokenizer/json_fields.h"

namespace vector_index {

namespace {

// A missing type_id means 0; a negative or fractional number is an error, as is a value of another
// type.
TokResult<std::uint32_t> type_id_of(const nlohmann::json& item, std::string_view where) {
  const auto* type = find_field(item, "type_id");
  if (!type) return 0U;
  if (!type->is_number_unsigned()) return tok_error(std::string(where) + ": type_id is not a number");
  return type->get<std::uint32_t>();
}

// The ids a TemplateProcessing "special_tokens" entry gives a name.
TokResult<std::vector<std::uint32_t>> special_ids(const nlohmann::json& spec, const std::string& name) {
  // Each lookup runs only if the one before it found something, so a missing table, name or list
  // ends in the same error. An entry may hold several ids, which are kept in order.
  const auto* specials = find_field(spec, "special_tokens");
  const auto* entry = specials ? find_field(*specials, name) : nullptr;
  const auto* ids = entry ? find_field(*entry, "ids") : nullptr;
  if (!ids || !ids->is_array()) {
    return tok_error("post-processor TemplateProcessing: special token \"" + name + "\" has no ids");
  }
  std::vector<std::uint32_t> out;
  for (const auto& id : *ids) {
    if (!id.is_number_unsigned()) return tok_error("post-processor TemplateProcessing: bad id of \"" + name + "\"");
    out.push_back(id.get<std::uint32_t>());
  }
  return out;
}

// [content, id] as RobertaProcessing and BertProcessing write "cls" and "sep".
TokResult<std::uint32_t> pair_id(const nlohmann::json& spec, const char* key, const std::string& where) {
  const auto* value = find_field(spec, key);
  // The array and size tests must come before [1] is read. From ["</s>", 2] the result is 2; the
  // token's text is not looked at.
  if (!value || !value->is_array() || value->size() != 2 || !(*value)[1].is_number_unsigned()) {
    return tok_error(where + ": \"" + key + "\" is not [token, id]");
  }
  return (*value)[1].get<std::uint32_t>();
}

}  // namespace

TokResult<PostProcessor> PostProcessor::from_json(const nlohmann::json* spec) {
  PostProcessor processor;
  // One sequence piece of type 0 makes apply return the ids as they are.
  if (!spec) {
    processor.single_.push_back(Piece{true, {}, 0});
    return processor;
  }
  auto type = component_type(*spec, "post-processor");
  if (!type) return tok_error(type.error());
  const std::string where = "post-processor " + type.value();

  if (type.value() == "RobertaProcessing" || type.value() == "BertProcessing") {
    auto cls = pair_id(*spec, "cls", where);
    if (!cls) return tok_error(cls.error());
    auto sep = pair_id(*spec, "sep", where);
    if (!sep) return tok_error(sep.error());
    // With cls 0 and sep 2, apply turns the ids 5 6 into 0 5 6 2, all with type id 0, or leaves 5
    // 6 when special tokens are not wanted.
    processor.single_ = {Piece{false, {cls.value()}, 0}, Piece{true, {}, 0}, Piece{false, {sep.value()}, 0}};
    return processor;
  }
  if (type.value() != "TemplateProcessing")
    return tok_error("unsupported post-processor type \"" + type.value() + "\"");

  const auto* single = find_field(*spec, "single");
  if (!single || !single->is_array()) return tok_error(where + ": missing list \"single\"");
  for (const auto& item : *single) {
    if (const auto* special = find_field(item, "SpecialToken")) {
      auto name = string_field(*special, "id", where);
      if (!name) return tok_error(name.error());
      // Names are resolved to ids here, so apply needs no lookup and an unknown name fails while
      // the spec is read.
      auto ids = special_ids(*spec, name.value());
      if (!ids) return tok_error(ids.error());
      auto type_id = type_id_of(*special, where);
      if (!type_id) return tok_error(type_id.error());
      processor.single_.push_back(Piece{false, std::move(ids).value(), type_id.value()});
    } else if (const auto* sequence = find_field(item, "Sequence")) {
      auto name = string_field(*sequence, "id", where);
      if (!name) return tok_error(name.error());
      // apply receives the ids of one text, so there is nothing to put in the place of a second
      // sequence such as "B".
      if (name.value() != "A") return tok_error(where + ": a single text template names sequence " + name.value());
      auto type_id = type_id_of(*sequence, where);
      if (!type_id) return tok_error(type_id.error());
      processor.single_.push_back(Piece{true, {}, type_id.value()});
    } else {
      return tok_error(where + ": unknown template piece " + brief(item));
    }
  }
  return processor;
}

std::size_t PostProcessor::added_tokens() const {
  std::size_t count = 0;
  // Sequence pieces hold no special ids and add 0, so they need no test. A piece with two ids
  // counts as 2.
  for (const auto& piece : single_) count += piece.special_ids.size();
  return count;
}

Encoding PostProcessor::apply(std::vector<std::uint32_t> ids, bool add_special_tokens) const {
  Encoding out;
  out.ids.reserve(ids.size() + added_tokens());
  for (const auto& piece : single_) {
    if (piece.is_sequence) {
      // Copied, not moved, because a template may name the sequence more than once. Both branches
      // add as many type ids as ids, which keeps the two vectors aligned.
      out.ids.insert(out.ids.end(), ids.begin(), ids.end());
      out.type_ids.insert(out.type_ids.end(), ids.size(), piece.type_id);
    } else if (add_special_tokens) {
      out.ids.insert(out.ids.end(), piece.special_ids.begin(), piece.special_ids.end());
      out.type_ids.insert(out.type_ids.end(), piece.special_ids.size(), piece.type_id);
    }
  }
  // Set last, when the final number of ids is known.
  out.attention_mask.assign(out.ids.size(), 1);
  return out;
}

}  // namespace vector_index
