// A small tokenizer.json in the XLM-RoBERTa layout, built in code so tests can vary one field.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace testsupport {

// Pieces: <s>=0 <pad>=1 </s>=2 <unk>=3 ▁=4 a=5 b=6 ▁a=7 ▁ab=8 ab=9 c=10 ▁c=11 <mask>=12.
// "ab" is best split as ▁ + ab (-1 -1 = -2), not as the single piece ▁ab (-7) nor ▁a + b (-2.5 -3).
inline nlohmann::json small_tokenizer_json() {
  using nlohmann::json;
  const auto added = [](int id, const char* content, bool lstrip) {
    return json{{"id", id},        {"content", content},  {"single_word", false}, {"lstrip", lstrip},
                {"rstrip", false}, {"normalized", false}, {"special", true}};
  };
  const json metaspace = {{"type", "Metaspace"}, {"replacement", "\u2581"}, {"add_prefix_space", true}};
  return json{
      {"version", "1.0"},
      {"truncation", nullptr},
      {"padding", nullptr},
      {"added_tokens", json::array({added(0, "<s>", false), added(1, "<pad>", false), added(2, "</s>", false),
                                    added(3, "<unk>", false), added(12, "<mask>", true)})},
      {"normalizer",
       {{"type", "Sequence"},
        {"normalizers",
         json::array({json{{"type", "Replace"}, {"pattern", {{"Regex", " {2,}"}}}, {"content", " "}}})}}},
      {"pre_tokenizer", metaspace},
      {"post_processor",
       {{"type", "TemplateProcessing"},
        {"single", json::array({json{{"SpecialToken", {{"id", "<s>"}, {"type_id", 0}}}},
                                json{{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
                                json{{"SpecialToken", {{"id", "</s>"}, {"type_id", 0}}}}})},
        {"pair", json::array()},
        {"special_tokens",
         {{"<s>", {{"id", "<s>"}, {"ids", {0}}, {"tokens", {"<s>"}}}},
          {"</s>", {{"id", "</s>"}, {"ids", {2}}, {"tokens", {"</s>"}}}}}}}},
      {"decoder", metaspace},
      {"model",
       {{"type", "Unigram"},
        {"unk_id", 3},
        {"byte_fallback", false},
        {"vocab",
         json::array({json{"<s>", 0.0}, json{"<pad>", 0.0}, json{"</s>", 0.0}, json{"<unk>", 0.0}, json{"\u2581", -1.0},
                      json{"a", -3.0}, json{"b", -3.0}, json{"\u2581a", -2.5}, json{"\u2581ab", -7.0}, json{"ab", -1.0},
                      json{"c", -4.0}, json{"\u2581c", -2.0}, json{"<mask>", 0.0}})}}},
  };
}

}  // namespace testsupport
