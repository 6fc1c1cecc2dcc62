/*
 * Splits a word into vocabulary pieces with the highest total score and returns their ids.
 * from_json reads the pieces and scores, collects the pieces in a TrieBuilder, and flattens it
 * into the arrays that child searches. encode runs forward over the word's bytes, recording the
 * best way to reach each offset, then follows those records back from the end. Scores are indexed
 * by piece id, which is the entry's position in the vocabulary list.
 */
#include "vector_index/tokenizer/unigram_model.h"

#include <algorithm>
#include <limits>
#include <map>

#include "vector_index/tokenizer/json_fields.h"
#include "common/utf8.h"

namespace vector_index {

namespace utf8 = common::utf8;  // ill-formed bytes here read as one U+FFFD each

namespace {

// Score below the lowest piece given to an unknown character.
constexpr double kUnknownPenalty = 10.0;

// The trie while pieces are added; flattened once complete.
class TrieBuilder {
 public:
  TrieBuilder() : nodes_(1) {}

  void insert(std::string_view piece, std::uint32_t id) {
    std::uint32_t node = 0;
    for (char c : piece) {
      const auto byte = static_cast<unsigned char>(c);
      auto& children = nodes_[node].children;
      auto [it, added] = children.try_emplace(byte, static_cast<std::uint32_t>(nodes_.size()));
      // The target is copied out before emplace_back, which may reallocate nodes_ and leave
      // `children` dangling.
      const std::uint32_t next = it->second;
      if (added) nodes_.emplace_back();
      node = next;
    }
    nodes_[node].piece = static_cast<std::int32_t>(id);  // a repeated piece keeps its last id
  }

  // Node numbers carry over unchanged, and std::map iterates in byte order, which the binary
  // search in child needs. The extra last entry lets the final node find the end of its edges.
  // Pieces "a" and "ab" with ids 0 and 1 give first_edge 0, 1, 2, 2 and pieces -1, 0, 1.
  template <class Edge>
  void flatten(std::vector<std::uint32_t>& first_edge, std::vector<Edge>& edges, std::vector<std::int32_t>& pieces) {
    first_edge.reserve(nodes_.size() + 1);
    edges.reserve(nodes_.size());
    pieces.reserve(nodes_.size());
    for (const auto& node : nodes_) {
      first_edge.push_back(static_cast<std::uint32_t>(edges.size()));
      for (const auto& [byte, target] : node.children) edges.push_back(Edge{byte, target});
      pieces.push_back(node.piece);
    }
    first_edge.push_back(static_cast<std::uint32_t>(edges.size()));
  }

 private:
  struct Node {
    std::map<unsigned char, std::uint32_t> children;
    std::int32_t piece = -1;
  };
  std::vector<Node> nodes_;
};

// The best path ending at one byte offset: its total score, and the start and id of its last
// piece. The other fields mean nothing until `reached` is set.
struct Lattice {
  double score = 0.0;
  std::size_t starts_at = 0;
  std::uint32_t id = 0;
  bool reached = false;
};

}  // namespace

TokResult<UnigramModel> UnigramModel::from_json(const nlohmann::json& spec) {
  if (auto byte_fallback = bool_field(spec, "byte_fallback", "model Unigram", false); !byte_fallback) {
    return tok_error(byte_fallback.error());
  } else if (byte_fallback.value()) {
    return tok_error("model Unigram: byte_fallback is not supported");
  }
  const nlohmann::json* vocab = find_field(spec, "vocab");
  if (!vocab || !vocab->is_array() || vocab->empty()) return tok_error("model Unigram: missing or empty \"vocab\"");

  UnigramModel model;
  TrieBuilder trie;
  model.scores_.reserve(vocab->size());
  double min_score = std::numeric_limits<double>::infinity();
  for (const auto& entry : *vocab) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_number()) {
      return tok_error("model Unigram: vocab entry " + std::to_string(model.scores_.size()) + " is not [piece, score]");
    }
    const auto id = static_cast<std::uint32_t>(model.scores_.size());
    const auto& piece = entry[0].get_ref<const std::string&>();
    const double score = entry[1].get<double>();
    model.scores_.push_back(score);
    min_score = std::min(min_score, score);
    model.ids_[piece] = id;  // a repeated piece keeps its last id
    trie.insert(piece, id);
  }
  if (const auto* unk = find_field(spec, "unk_id")) {
    // The range is checked at 64 bits, before the value is narrowed to 32.
    if (!unk->is_number_unsigned() || unk->get<std::uint64_t>() >= model.scores_.size()) {
      return tok_error("model Unigram: unk_id " + brief(*unk) + " is not an id of the vocabulary");
    }
    model.unk_id_ = unk->get<std::uint32_t>();
  }
  // An unknown character costs more than any listed piece: with a lowest score of -12.5 it scores
  // -22.5.
  model.unk_score_ = min_score - kUnknownPenalty;
  trie.flatten(model.first_edge_, model.edges_, model.node_piece_);
  return model;
}

// Zero can stand for "absent" because node 0 is the root and no edge leads back to it.
std::uint32_t UnigramModel::child(std::uint32_t node, unsigned char byte) const {
  const auto begin = edges_.begin() + first_edge_[node];
  const auto end = edges_.begin() + first_edge_[node + 1];
  const auto at = std::lower_bound(begin, end, byte, [](const Edge& edge, unsigned char b) { return edge.byte < b; });
  return at != end && at->byte == byte ? at->target : 0;
}

std::optional<std::uint32_t> UnigramModel::token_to_id(std::string_view piece) const {
  const auto it = ids_.find(std::string(piece));
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

// `ids` is appended to only after the whole word has been segmented, so a failure leaves it as it
// was. An empty word appends nothing.
TokResult<error::Unit> UnigramModel::encode(std::string_view word, std::vector<std::uint32_t>& ids) const {
  const std::size_t size = word.size();
  std::vector<Lattice> best(size + 1);
  best[0].reached = true;

  std::size_t char_len = 0;
  // Starts advance by whole characters, and each pass makes sure the next start is reached, so
  // best[start] always holds a finished score here.
  for (std::size_t start = 0; start < size; start += char_len) {
    const double score_here = best[start].score;
    char_len = std::min(utf8::step(word, start, utf8::Invalid::ReplaceEachByte).length, size - start);
    bool has_single_char_piece = false;
    std::uint32_t node = 0;
    for (std::size_t end = start; end < size; ++end) {
      node = child(node, static_cast<unsigned char>(word[end]));
      if (node == 0) break;
      const std::int32_t id = node_piece_[node];
      // An inner node spells only the beginning of longer pieces, so the scan goes on; a missing
      // edge ends it.
      if (id < 0) continue;
      const std::size_t length = end + 1 - start;
      Lattice& target = best[end + 1];
      const double candidate = score_here + scores_[static_cast<std::size_t>(id)];
      // On a tie the earlier start wins, which is the longer last piece. With "a" at -1, "b" at -2
      // and "ab" at -2.5, the word "ab" keeps the single piece, since -1 + -2 = -3 is lower.
      if (!target.reached || candidate > target.score) {
        target = Lattice{candidate, start, static_cast<std::uint32_t>(id), true};
      }
      if (length == char_len) has_single_char_piece = true;
    }
    // Without a piece for exactly this character, an unknown step bridges it, even if a longer
    // piece also starts here. Otherwise the next start might never be reached.
    if (!has_single_char_piece) {
      if (!unk_id_) return tok_error("text has a character that is not in the vocabulary and there is no unknown id");
      Lattice& target = best[start + char_len];
      const double candidate = score_here + unk_score_;
      if (!target.reached || candidate > target.score) {
        target = Lattice{candidate, start, *unk_id_, true};
      }
    }
  }

  // Walk back from the end; consecutive unknown pieces collapse into one id.
  std::vector<std::uint32_t> reversed;
  for (std::size_t end = size; end > 0; end = best[end].starts_at) {
    const std::uint32_t id = best[end].id;
    // Ids are gathered last to first, so reversed.back() is the piece that follows this one in the
    // word. Each unknown character was still charged its own penalty during scoring.
    const bool fused_unknown = unk_id_ && id == *unk_id_ && !reversed.empty() && reversed.back() == id;
    if (!fused_unknown) reversed.push_back(id);
  }
  ids.insert(ids.end(), reversed.rbegin(), reversed.rend());
  return error::Unit{};
}

}  // namespace vector_index
