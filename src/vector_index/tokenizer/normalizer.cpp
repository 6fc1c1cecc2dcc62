#include "vector_index/tokenizer/normalizer.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <vector>

#include "vector_index/tokenizer/base64.h"
#include "vector_index/tokenizer/json_fields.h"
#include "vector_index/tokenizer/onig_pattern.h"
#include "vector_index/tokenizer/precompiled_charsmap.h"
#include "vector_index/tokenizer/utf8.h"

namespace vector_index {

namespace {

using NormalizerPtr = std::unique_ptr<Normalizer>;

class SequenceNormalizer final : public Normalizer {
public:
    explicit SequenceNormalizer(std::vector<NormalizerPtr> steps) : steps_(std::move(steps)) {}
    std::string normalize(std::string_view text) const override {
        std::string current(text);
        for (const auto& step : steps_) current = step->normalize(current);
        return current;
    }

private:
    std::vector<NormalizerPtr> steps_;
};

class PrecompiledNormalizer final : public Normalizer {
public:
    explicit PrecompiledNormalizer(PrecompiledCharsmap map) : map_(std::move(map)) {}
    std::string normalize(std::string_view text) const override { return map_.normalize(text); }

private:
    PrecompiledCharsmap map_;
};

class StringReplaceNormalizer final : public Normalizer {
public:
    StringReplaceNormalizer(std::string pattern, std::string content)
        : pattern_(std::move(pattern)), content_(std::move(content)) {}
    std::string normalize(std::string_view text) const override {
        if (pattern_.empty()) return std::string(text);
        std::string out;
        std::size_t pos = 0;
        for (std::size_t hit = text.find(pattern_); hit != std::string_view::npos; hit = text.find(pattern_, pos)) {
            out.append(text, pos, hit - pos);
            out += content_;
            pos = hit + pattern_.size();
        }
        out.append(text, pos, std::string_view::npos);
        return out;
    }

private:
    std::string pattern_;
    std::string content_;
};

class RegexReplaceNormalizer final : public Normalizer {
public:
    RegexReplaceNormalizer(OnigPattern pattern, std::string content)
        : pattern_(std::move(pattern)), content_(std::move(content)) {}
    std::string normalize(std::string_view text) const override { return pattern_.replace_all(text, content_); }

private:
    OnigPattern pattern_;
    std::string content_;
};

class UnicodeFormNormalizer final : public Normalizer {
public:
    explicit UnicodeFormNormalizer(const icu::Normalizer2* form) : form_(form) {}  // ICU owns `form`
    std::string normalize(std::string_view text) const override {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        const icu::UnicodeString result = form_->normalize(source, status);
        if (U_FAILURE(status)) return std::string(text);
        std::string out;
        return result.toUTF8String(out);
    }

private:
    const icu::Normalizer2* form_;
};

class LowercaseNormalizer final : public Normalizer {
public:
    std::string normalize(std::string_view text) const override {
        icu::UnicodeString value = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        value.toLower(icu::Locale::getRoot());
        std::string out;
        return value.toUTF8String(out);
    }
};

class StripNormalizer final : public Normalizer {
public:
    StripNormalizer(bool left, bool right) : left_(left), right_(right) {}
    std::string normalize(std::string_view text) const override {
        std::size_t begin = 0;
        std::size_t end = text.size();
        if (left_) {
            while (begin < end && utf8::is_whitespace(utf8::decode(text, begin))) {
                begin += utf8::char_length(static_cast<unsigned char>(text[begin]));
            }
        }
        if (right_) {
            while (end > begin) {
                std::size_t last = end - 1;
                while (last > begin && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
                if (!utf8::is_whitespace(utf8::decode(text, last))) break;
                end = last;
            }
        }
        return std::string(text.substr(begin, end - begin));
    }

private:
    bool left_;
    bool right_;
};

class PrependNormalizer final : public Normalizer {
public:
    explicit PrependNormalizer(std::string prefix) : prefix_(std::move(prefix)) {}
    std::string normalize(std::string_view text) const override {
        return text.empty() ? std::string() : prefix_ + std::string(text);
    }

private:
    std::string prefix_;
};

TokResult<NormalizerPtr> parse_normalizer_sequence(const nlohmann::json& spec) {
    const nlohmann::json* list = find_field(spec, "normalizers");
    if (!list || !list->is_array()) return tok_error("normalizer Sequence: missing list \"normalizers\"");
    std::vector<NormalizerPtr> steps;
    for (const auto& item : *list) {
        auto step = parse_normalizer(item);
        if (!step) return tok_error(step.error());
        steps.push_back(std::move(step).value());
    }
    return NormalizerPtr(std::make_unique<SequenceNormalizer>(std::move(steps)));
}

TokResult<NormalizerPtr> parse_precompiled(const nlohmann::json& spec) {
    const nlohmann::json* encoded = find_field(spec, "precompiled_charsmap");
    std::string blob;
    if (encoded) {
        if (!encoded->is_string()) return tok_error("normalizer Precompiled: \"precompiled_charsmap\" is not a string");
        auto decoded = base64_decode(encoded->get_ref<const std::string&>());
        if (!decoded) return tok_error("normalizer Precompiled: \"precompiled_charsmap\" is not valid Base64");
        blob = std::move(*decoded);
    }
    auto map = PrecompiledCharsmap::from_blob(blob);
    if (!map) return tok_error("normalizer Precompiled: " + map.error());
    return NormalizerPtr(std::make_unique<PrecompiledNormalizer>(std::move(map).value()));
}

TokResult<NormalizerPtr> parse_replace(const nlohmann::json& spec) {
    auto content = string_field(spec, "content", "normalizer Replace");
    if (!content) return tok_error(content.error());
    const nlohmann::json* pattern = find_field(spec, "pattern");
    if (!pattern || !pattern->is_object()) return tok_error("normalizer Replace: missing object \"pattern\"");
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
    auto prefix = string_field(spec, "prepend", "normalizer Prepend");
    if (!prefix) return tok_error(prefix.error());
    return NormalizerPtr(std::make_unique<PrependNormalizer>(prefix.value()));
}

}  // namespace

TokResult<std::unique_ptr<Normalizer>> parse_normalizer(const nlohmann::json& spec) {
    auto type = component_type(spec, "normalizer");
    if (!type) return tok_error(type.error());
    const std::string& name = type.value();
    if (name == "Sequence") return parse_normalizer_sequence(spec);
    if (name == "Precompiled") return parse_precompiled(spec);
    if (name == "Replace") return parse_replace(spec);
    if (name == "NFC" || name == "NFD" || name == "NFKC" || name == "NFKD") return parse_unicode_form(name);
    if (name == "Lowercase") return NormalizerPtr(std::make_unique<LowercaseNormalizer>());
    if (name == "Strip") return parse_strip(spec);
    if (name == "Prepend") return parse_prepend(spec);
    return tok_error("unsupported normalizer type \"" + name + "\"");
}

}  // namespace vector_index
