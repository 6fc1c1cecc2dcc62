#pragma once
// The Unigram model of tokenizer.json: the most probable segmentation of a word into vocabulary
// pieces (Viterbi over the pieces' log-probability scores), with unknown characters as the unknown id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vector_index/tokenizer/result.h"

namespace vector_index {

class UnigramModel {
 public:
  // Reads a "model" object of type Unigram: "vocab" as [[piece, score], ...], "unk_id", "byte_fallback".
  static TokResult<UnigramModel> from_json(const nlohmann::json& spec);

  // Appends the ids of `word` (well-formed UTF-8) to `ids`. Runs of unknown characters become one
  // unknown id. Fails only when the word has an unknown character and the model has no unknown id.
  // Safe to call from several threads at once.
  TokResult<error::Unit> encode(std::string_view word, std::vector<std::uint32_t>& ids) const;

  std::optional<std::uint32_t> token_to_id(std::string_view piece) const;
  std::size_t vocab_size() const { return scores_.size(); }

 private:
  struct Edge {
    unsigned char byte;
    std::uint32_t target;
  };
  std::uint32_t child(std::uint32_t node, unsigned char byte) const;  // 0 when absent

  // Byte trie of the pieces, flattened: the edges of node n are edges_[first_edge_[n] .. first_edge_[n + 1]),
  // sorted by byte; node 0 is the root.
  std::vector<std::uint32_t> first_edge_;
  std::vector<Edge> edges_;
  std::vector<std::int32_t> node_piece_;  // piece id ending at the node, or -1
  std::vector<double> scores_;
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::optional<std::uint32_t> unk_id_;
  double unk_score_ = 0.0;
};

}  // namespace vector_index
