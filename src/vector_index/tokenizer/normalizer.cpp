/*
 * Turns a JSON description of text normalization into a tree of Normalizer objects and runs text
 * through it. parse_normalizer hands the spec to parse_normalizer_component, which picks a parser
 * by type; a Sequence calls back into it for its items, so one ParseBudget bounds the whole tree.
 * At run time a Sequence feeds the output of one step to the next and gives each the same
 * max_bytes, and the leaf steps report an error when their result would be longer. Errors travel
 * back as TokResult values, from parsing and normalizing alike.
 */
#include "vector_index/tokenizer/normalizer.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <vector>

#include <fmt/format.h>

#include "common/base64.h"
#include "vector_index/tokenizer/json_fields.h"
#include "vector_index/tokenizer/limits.h"
#include "vector_index/tokenizer/onig_pattern.h"
#include "vector_index/tokenizer/precompiled_charsmap.h"
#include "common/text.h"
#include "common/utf8.h"

namespace vector_index {

namespace utf8 = common::utf8;  // ill-formed bytes here read as one U+FFFD each

namespace {

using NormalizerPtr = std::unique_ptr<Normalizer>;
namespace limits = tokenizer_limits;

TokResult<std::string> too_long(std::size_t max_bytes) {
  return tok_error(fmt::format("normalized text grows past {} bytes", max_bytes));
}

// Measures a finished result, so the string is built in full before the check. A result of exactly
// max_bytes passes.
TokResult<std::string> within(std::string text, std::size_t max_bytes) {
  if (text.size() > max_bytes) return too_long(max_bytes);
  return text;
}

using tokenizer_limits::ParseBudget;

// Declared ahead because this function and parse_normalizer_sequence call each other.
TokResult<NormalizerPtr> parse_normalizer_component(const nlohmann::json& spec, ParseBudget& budget);

// Owns its steps and runs them in list order, which matters: after Lowercase, a Replace of "A"
// finds nothing to replace. An empty list returns the text as it came.
class SequenceNormalizer final : public Normalizer {
 public:
  explicit SequenceNormalizer(std::vector<NormalizerPtr> steps) : steps_(std::move(steps)) {}
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    std::string current(text);
    for (const auto& step : steps_) {
      // The bound holds for intermediate texts too: a step that grows past max_bytes ends the run
      // even if a later one would have shrunk the text again. `current` is overwritten only after
      // the step returns, since the step reads it through a view.
      auto next = step->normalize(current, max_bytes);
      if (!next) return next;
      current = std::move(next).value();
    }
    return current;
  }

 private:
  std::vector<NormalizerPtr> steps_;
};

class PrecompiledNormalizer final : public Normalizer {
 public:
  explicit PrecompiledNormalizer(PrecompiledCharsmap map) : map_(std::move(map)) {}
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    auto out = map_.normalize(text, max_bytes);
    // A missing value is reported as the length error, the one failure this step knows.
    if (!out) return too_long(max_bytes);
    return std::move(*out);
  }

 private:
  PrecompiledCharsmap map_;
};

class StringReplaceNormalizer final : public Normalizer {
 public:
  StringReplaceNormalizer(std::string pattern, std::string content)
      : pattern_(std::move(pattern)), content_(std::move(content)) {}
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    // An empty pattern is found right where the search starts, so `pos` would not advance in the
    // loop below.
    if (pattern_.empty()) return within(std::string(text), max_bytes);
    std::string out;
    std::size_t pos = 0;
    // The search runs over `text`, not `out`, so inserted content is not searched again, and it
    // resumes behind the whole match, so matches do not overlap. With pattern "aa" and content
    // "b", "aaa" matches at 0, pos becomes 2, no further hit is found and the tail "a" is added,
    // giving "ba".
    for (std::size_t hit = text.find(pattern_); hit != std::string_view::npos; hit = text.find(pattern_, pos)) {
      out.append(text, pos, hit - pos);
      out += content_;
      pos = hit + pattern_.size();
      // Tested at each hit, so that many hits with a long content stop early instead of building
      // the full result first.
      if (out.size() > max_bytes) return too_long(max_bytes);
    }
    out.append(text, pos, std::string_view::npos);
    return within(std::move(out), max_bytes);
  }

 private:
  std::string pattern_;
  std::string content_;
};

class RegexReplaceNormalizer final : public Normalizer {
 public:
  RegexReplaceNormalizer(OnigPattern pattern, std::string content)
      : pattern_(std::move(pattern)), content_(std::move(content)) {}
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    auto out = pattern_.replace_all(text, content_, max_bytes);
    // The messages of replace_all do not say which component failed, so the prefix adds it.
    if (!out) return tok_error("normalizer Replace: " + out.error());
    return out;
  }

 private:
  OnigPattern pattern_;
  std::string content_;
};

// Applies one ICU normalization form. ICU works on UTF-16, so the text is converted there and
// back, and the bound is measured on the UTF-8 result: NFD turns a precomposed "é" of 2 bytes into
// 3, an "e" plus a combining accent. The form is borrowed and must not be deleted here.
class UnicodeFormNormalizer final : public Normalizer {
 public:
  explicit UnicodeFormNormalizer(const icu::Normalizer2* form) : form_(form) {}  // ICU owns `form`
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const icu::UnicodeString result = form_->normalize(source, status);
    // An ICU failure is not an error of this step: the text goes on as it came, still held to
    // max_bytes.
    if (U_FAILURE(status)) return within(std::string(text), max_bytes);
    std::string out;
    return within(result.toUTF8String(out), max_bytes);
  }

 private:
  const icu::Normalizer2* form_;
};

class LowercaseNormalizer final : public Normalizer {
 public:
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    icu::UnicodeString value = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result independent of the process's locale; under a Turkish one
    // "I" would become a dotless i. Lowercasing can lengthen text, as U+0130 goes from 2 bytes to
    // 3, so the bound is checked here as well.
    value.toLower(icu::Locale::getRoot());
    std::string out;
    return within(value.toUTF8String(out), max_bytes);
  }
};

// Trims by moving two byte offsets inward, a whole character at a time, and copies what lies
// between them. For " a " begin becomes 1 and end 2, which leaves "a".
class StripNormalizer final : public Normalizer {
 public:
  StripNormalizer(bool left, bool right) : left_(left), right_(right) {}
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    std::size_t begin = 0;
    std::size_t end = text.size();
    if (left_) {
      while (begin < end && common::is_white_space(utf8::step(text, begin, utf8::Invalid::ReplaceEachByte).value)) {
        begin += utf8::step(text, begin, utf8::Invalid::ReplaceEachByte).length;
      }
    }
    if (right_) {
      // `begin` is final by now. If the left side has already consumed a text of nothing but white
      // space, begin equals end, this loop does not run and the result is empty.
      while (end > begin) {
        const std::size_t last = utf8::previous_start(text, end, begin);
        if (!common::is_white_space(utf8::step(text, last, utf8::Invalid::ReplaceEachByte).value)) break;
        end = last;
      }
    }
    return within(std::string(text.substr(begin, end - begin)), max_bytes);
  }

 private:
  bool left_;
  bool right_;
};

class PrependNormalizer final : public Normalizer {
 public:
  explicit PrependNormalizer(std::string prefix) : prefix_(std::move(prefix)) {}
  TokResult<std::string> normalize(std::string_view text, std::size_t max_bytes) const override {
    // Empty text stays empty rather than turning into the bare prefix.
    return within(text.empty() ? std::string() : prefix_ + std::string(text), max_bytes);
  }

 private:
  std::string prefix_;
};

TokResult<NormalizerPtr> parse_normalizer_sequence(const nlohmann::json& spec, ParseBudget& budget) {
  const nlohmann::json* list = find_field(spec, "normalizers");
  if (!list || !list->is_array()) return tok_error("normalizer Sequence: missing list \"normalizers\"");
  // depth counts the Sequences open around this one, so eight nested levels pass and the ninth
  // fails. Checking before the recursion also bounds the stack that a nested spec can use.
  if (budget.depth == limits::kSequenceDepth) {
    return tok_error(fmt::format("normalizer Sequence nested more than {} deep", limits::kSequenceDepth));
  }
  ++budget.depth;
  std::vector<NormalizerPtr> steps;
  for (const auto& item : *list) {
    auto step = parse_normalizer_component(item, budget);
    if (!step) return tok_error(step.error());
    steps.push_back(std::move(step).value());
  }
  // Lowered once the list is done, so Sequences standing side by side do not add up as nesting.
  // The error return above skips this, which has no effect because the error passes up through
  // each caller and ends the parse.
  --budget.depth;
  return NormalizerPtr(std::make_unique<SequenceNormalizer>(std::move(steps)));
}

// A string member no longer than `max_bytes`.
TokResult<std::string> bounded_text(const nlohmann::json& spec, std::string_view key, std::string_view where,
                                    std::size_t max_bytes) {
  auto text = string_field(spec, key, where);
  // The length is counted in UTF-8 bytes, not characters. An error from string_field falls through
  // and is returned as it is.
  if (text && text.value().size() > max_bytes) {
    return tok_error(fmt::format("{}: \"{}\" is longer than {} bytes", where, key, max_bytes));
  }
  return text;
}

TokResult<NormalizerPtr> parse_precompiled(const nlohmann::json& spec) {
  const nlohmann::json* encoded = find_field(spec, "precompiled_charsmap");
  std::string blob;
  // Without the field `blob` stays empty, and from_blob decides what that means. A field that is
  // present must be a string of valid Base64.
  if (encoded) {
    if (!encoded->is_string()) return tok_error("normalizer Precompiled: \"precompiled_charsmap\" is not a string");
    auto decoded = common::base64_decode(encoded->get_ref<const std::string&>());
    if (!decoded) return tok_error("normalizer Precompiled: \"precompiled_charsmap\" is not valid Base64");
    blob = std::move(*decoded);
  }
  auto map = PrecompiledCharsmap::from_blob(blob);
  if (!map) return tok_error("normalizer Precompiled: " + map.error());
  return NormalizerPtr(std::make_unique<PrecompiledNormalizer>(std::move(map).value()));
}

TokResult<NormalizerPtr> parse_replace(const nlohmann::json& spec) {
  auto content = bounded_text(spec, "content", "normalizer Replace", limits::kInsertedBytes);
  if (!content) return tok_error(content.error());
  const nlohmann::json* pattern = find_field(spec, "pattern");
  if (!pattern || !pattern->is_object()) return tok_error("normalizer Replace: missing object \"pattern\"");
  // Both kinds are measured before either is used, so an overlong pattern does not reach the regex
  // compiler. An overlong "Regex" is refused even when a usable "String" stands beside it.
  for (const char* kind : {"String", "Regex"}) {
    if (const auto* text = find_field(*pattern, kind);
        text && text->is_string() && text->get_ref<const std::string&>().size() > limits::kPatternBytes) {
      return tok_error(fmt::format("normalizer Replace: the pattern is longer than {} bytes", limits::kPatternBytes));
    }
  }
  // "String" wins when both kinds are present. A kind whose value is not a string is passed over,
  // and if neither is usable the last line reports it.
  if (const auto* literal = find_field(*pattern, "String"); literal && literal->is_string()) {
    return NormalizerPtr(std::make_unique<StringReplaceNormalizer>(literal->get<std::string>(), content.value()));
  }
  if (const auto* regex = find_field(*pattern, "Regex"); regex && regex->is_string()) {
    auto compiled = OnigPattern::compile(regex->get_ref<const std::string&>());
    if (!compiled) return tok_error("normalizer Replace: " + compiled.error());
    return NormalizerPtr(std::make_unique<RegexReplaceNormalizer>(std::move(compiled).value(), content.value()));
  }
  return tok_error("normalizer Replace: pattern is neither \"String\" nor \"Regex\"");
}

TokResult<NormalizerPtr> parse_unicode_form(const std::string& type) {
  UErrorCode status = U_ZERO_ERROR;
  // The caller passes one of four names, so the last branch stands for NFKD. A further form needs
  // its own branch here, or it would get NFKD too.
  const icu::Normalizer2* form = type == "NFC"    ? icu::Normalizer2::getNFCInstance(status)
                                 : type == "NFD"  ? icu::Normalizer2::getNFDInstance(status)
                                 : type == "NFKC" ? icu::Normalizer2::getNFKCInstance(status)
                                                  : icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status) || !form) return tok_error("normalizer " + type + ": ICU has no such form");
  return NormalizerPtr(std::make_unique<UnicodeFormNormalizer>(form));
}

TokResult<NormalizerPtr> parse_strip(const nlohmann::json& spec) {
  auto left = bool_field(spec, "strip_left", "normalizer Strip", true);
  if (!left) return tok_error(left.error());
  auto right = bool_field(spec, "strip_right", "normalizer Strip", true);
  if (!right) return tok_error(right.error());
  return NormalizerPtr(std::make_unique<StripNormalizer>(left.value(), right.value()));
}

TokResult<NormalizerPtr> parse_prepend(const nlohmann::json& spec) {
  auto prefix = bounded_text(spec, "prepend", "normalizer Prepend", limits::kInsertedBytes);
  if (!prefix) return tok_error(prefix.error());
  return NormalizerPtr(std::make_unique<PrependNormalizer>(prefix.value()));
}

TokResult<NormalizerPtr> parse_normalizer_component(const nlohmann::json& spec, ParseBudget& budget) {
  auto type = component_type(spec, "normalizer");
  if (!type) return tok_error(type.error());
  // Counted for each component and never lowered, and a Sequence counts itself: with 63 plain
  // items it makes 64 and passes, with 64 it fails at the last item.
  if (++budget.steps > limits::kSequenceSteps) {
    return tok_error(fmt::format("normalizer has more than {} components", limits::kSequenceSteps));
  }
  const std::string& name = type.value();
  if (name == "Sequence") return parse_normalizer_sequence(spec, budget);
  if (name == "Precompiled") return parse_precompiled(spec);
  if (name == "Replace") return parse_replace(spec);
  if (name == "NFC" || name == "NFD" || name == "NFKC" || name == "NFKD") return parse_unicode_form(name);
  if (name == "Lowercase") return NormalizerPtr(std::make_unique<LowercaseNormalizer>());
  if (name == "Strip") return parse_strip(spec);
  if (name == "Prepend") return parse_prepend(spec);
  return tok_error("unsupported normalizer type \"" + name + "\"");
}

}  // namespace

// The budget lives for one call, so what one spec uses does not count against the next.
TokResult<std::unique_ptr<Normalizer>> parse_normalizer(const nlohmann::json& spec) {
  ParseBudget budget;
  return parse_normalizer_component(spec, budget);
}

}  // namespace vector_index
