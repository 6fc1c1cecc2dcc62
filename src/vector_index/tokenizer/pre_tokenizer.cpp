/*
 * Cuts a list of words into smaller ones and marks spaces with a replacement character, as a JSON
 * spec describes. parse_pre_tokenizer builds a Metaspace or a Sequence, which may hold more of
 * either, under one ParseBudget for the whole tree. At run time the word list is moved from step
 * to step. Each word carries at_input_start, which Metaspace reads when it decides on a prefix and
 * passes on to just the first piece it cuts from that word.
 */
#include "vector_index/tokenizer/pre_tokenizer.h"

#include <fmt/format.h>

#include "vector_index/tokenizer/json_fields.h"
#include "vector_index/tokenizer/limits.h"
#include "common/utf8.h"

namespace vector_index {

namespace utf8 = common::utf8;  // ill-formed bytes here read as one U+FFFD each

namespace {

using PreTokenizerPtr = std::unique_ptr<PreTokenizer>;

// Decides when a word gets the replacement in front: every time, when it stands at the start of
// the input, or not at all.
enum class PrependScheme { Always, First, Never };

// Spaces become the replacement character, a replacement is put in front of each word (by the scheme),
// and words are split before every replacement character.
class Metaspace final : public PreTokenizer {
 public:
  Metaspace(std::string replacement, PrependScheme scheme, bool split)
      : replacement_(std::move(replacement)), scheme_(scheme), split_(split) {}

  std::vector<Word> pre_tokenize(std::vector<Word> words) const override {
    std::vector<Word> out;
    for (auto& word : words) {
      std::string text = replace_spaces(word.text);
      // Spaces are replaced before this test, so with "_" as the replacement both " a" and "a" end
      // as "_a", not "__a". Empty text gets no prefix and yields no word in either branch below.
      if (!text.empty() && wants_prefix(word) && !text.starts_with(replacement_)) text.insert(0, replacement_);
      if (split_) {
        split_before_replacement(text, word.at_input_start, out);
      } else if (!text.empty()) {
        out.push_back(Word{std::move(text), word.at_input_start});
      }
    }
    return out;
  }

 private:
  bool wants_prefix(const Word& word) const {
    return scheme_ == PrependScheme::Always || (scheme_ == PrependScheme::First && word.at_input_start);
  }

  std::string replace_spaces(const std::string& text) const {
    std::string out;
    out.reserve(text.size() + 8);
    // Going byte by byte works because in UTF-8 no byte of a longer character equals a space. Tabs
    // and other white space stay as they are.
    for (char c : text) {
      if (c == ' ') {
        out += replacement_;
      } else {
        out += c;
      }
    }
    return out;
  }

  void split_before_replacement(const std::string& text, bool at_input_start, std::vector<Word>& out) const {
    std::size_t start = 0;
    // Starts at 1 so that a replacement at the very front does not cut off an empty word. With
    // "_", "_a_b" is hit at 2 and gives "_a" and "_b", while "__a" gives "_" and "_a".
    std::size_t hit = text.find(replacement_, 1);
    while (hit != std::string::npos) {
      // A hit is at least 1, so start is 0 for the first piece alone and later pieces lose the
      // flag.
      out.push_back(Word{text.substr(start, hit - start), at_input_start && start == 0});
      start = hit;
      hit = text.find(replacement_, hit + replacement_.size());
    }
    // Adds the rest from the last hit on, so "a_" ends with the word "_". Empty text fails the
    // test and adds nothing.
    if (start < text.size()) out.push_back(Word{text.substr(start), at_input_start && start == 0});
  }

  std::string replacement_;
  PrependScheme scheme_;
  bool split_;
};

class SequencePreTokenizer final : public PreTokenizer {
 public:
  explicit SequencePreTokenizer(std::vector<PreTokenizerPtr> steps) : steps_(std::move(steps)) {}
  std::vector<Word> pre_tokenize(std::vector<Word> words) const override {
    // Each step works on the words the one before it produced, so the list order counts. With no
    // steps the words come back unchanged.
    for (const auto& step : steps_) words = step->pre_tokenize(std::move(words));
    return words;
  }

 private:
  std::vector<PreTokenizerPtr> steps_;
};

TokResult<PrependScheme> prepend_scheme(const nlohmann::json& spec) {
  // If present, prepend_scheme decides alone and add_prefix_space is not read. Otherwise
  // add_prefix_space gives Always or Never; First can be chosen only by name.
  if (const auto* scheme = find_field(spec, "prepend_scheme")) {
    const std::string name = scheme->is_string() ? scheme->get<std::string>() : "";
    if (name == "always") return PrependScheme::Always;
    if (name == "first") return PrependScheme::First;
    if (name == "never") return PrependScheme::Never;
    return tok_error("pre-tokenizer Metaspace: unknown prepend_scheme " + brief(*scheme));
  }
  auto add_prefix = bool_field(spec, "add_prefix_space", "pre-tokenizer Metaspace", true);
  if (!add_prefix) return tok_error(add_prefix.error());
  return add_prefix.value() ? PrependScheme::Always : PrependScheme::Never;
}

TokResult<PreTokenizerPtr> parse_metaspace(const nlohmann::json& spec) {
  auto replacement = string_field(spec, "replacement", "pre-tokenizer Metaspace");
  if (!replacement) return tok_error(replacement.error());
  const std::string& rep = replacement.value();
  // The empty test comes first because step reads at offset 0. The rest demands that one
  // well-formed character fills the string: "ab" has 2 bytes but its first step covers 1, so it is
  // refused. split_before_replacement depends on this, as an empty replacement would be found at
  // the same place again and its loop would not end.
  if (rep.empty() || !utf8::step(rep, 0, utf8::Invalid::ReplaceEachByte).valid ||
      utf8::step(rep, 0, utf8::Invalid::ReplaceEachByte).length != rep.size()) {
    return tok_error("pre-tokenizer Metaspace: replacement must be one character");
  }
  auto scheme = prepend_scheme(spec);
  if (!scheme) return tok_error(scheme.error());
  auto split = bool_field(spec, "split", "pre-tokenizer Metaspace", true);
  if (!split) return tok_error(split.error());
  return PreTokenizerPtr(std::make_unique<Metaspace>(rep, scheme.value(), split.value()));
}

using tokenizer_limits::ParseBudget;

// Needed before the definition because Sequence parsing and component parsing call each other.
TokResult<PreTokenizerPtr> parse_pre_tokenizer_component(const nlohmann::json& spec, ParseBudget& budget);

TokResult<PreTokenizerPtr> parse_pre_tokenizer_sequence(const nlohmann::json& spec, ParseBudget& budget) {
  const nlohmann::json* list = find_field(spec, "pretokenizers");
  if (!list || !list->is_array()) return tok_error("pre-tokenizer Sequence: missing list \"pretokenizers\"");
  // Compared before the increment, so a Sequence inside eight others is refused before its items
  // are read.
  if (budget.depth == tokenizer_limits::kSequenceDepth) {
    return tok_error(fmt::format("pre-tokenizer Sequence nested more than {} deep", tokenizer_limits::kSequenceDepth));
  }
  ++budget.depth;
  std::vector<PreTokenizerPtr> steps;
  for (const auto& item : *list) {
    auto step = parse_pre_tokenizer_component(item, budget);
    if (!step) return tok_error(step.error());
    steps.push_back(std::move(step).value());
  }
  // Closes this level, so the next Sequence in the same list starts from the same depth;
  // budget.steps keeps its count.
  --budget.depth;
  return PreTokenizerPtr(std::make_unique<SequencePreTokenizer>(std::move(steps)));
}

TokResult<PreTokenizerPtr> parse_pre_tokenizer_component(const nlohmann::json& spec, ParseBudget& budget) {
  auto type = component_type(spec, "pre-tokenizer");
  if (!type) return tok_error(type.error());
  // Counts the whole tree, Sequences included, so many small lists cannot add up to more than one
  // long list may hold.
  if (++budget.steps > tokenizer_limits::kSequenceSteps) {
    return tok_error(fmt::format("pre-tokenizer has more than {} components", tokenizer_limits::kSequenceSteps));
  }
  if (type.value() == "Metaspace") return parse_metaspace(spec);
  if (type.value() == "Sequence") return parse_pre_tokenizer_sequence(spec, budget);
  return tok_error("unsupported pre-tokenizer type \"" + type.value() + "\"");
}

}  // namespace

// Starts from an empty budget, so components counted in another call take nothing from this one.
TokResult<std::unique_ptr<PreTokenizer>> parse_pre_tokenizer(const nlohmann::json& spec) {
  ParseBudget budget;
  return parse_pre_tokenizer_component(spec, budget);
}

}  // namespace vector_index
