// A semantic index whose embeddings the test decides: every category's prototypes lie on the
// category's own axis, a file's vector is chosen by its name, and batches can be made to fail.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ai_classify/scheme.h"
#include "ai_classify/semantic.h"
#include "ai_classify/semantic_index.h"

namespace testsupport {

class FakeSemanticIndex final : public ai_classify::SemanticIndex {
 public:
  static constexpr std::size_t kDim = 26;

  FakeSemanticIndex() {
    std::size_t axis = 0;
    for (const auto& group : ai_classify::ClassifyConfig::default_config().groups) {
      for (const auto& child : group.children) {
        axis_of_id[child.id] = axis;
        for (const auto& text : ai_classify::prototype_texts(child)) prototype_axis[text] = axis;
        ++axis;
      }
    }
  }

  error::AppResult<std::vector<ai_classify::Vector>> encode_passage_batch(
      const std::vector<std::string>& texts) const override {
    std::lock_guard lock(mutex);
    const bool prototypes = !texts.empty() && prototype_axis.contains(texts.front());
    if (prototypes && fail_prototypes) return error::err(error::AppError::Other("engine down"));
    if (!prototypes) {
      ++file_batches;
      batch_sizes.push_back(texts.size());
      for (const auto& t : texts) file_texts.push_back(t);
      if (file_batches == fail_batch) return error::err(error::AppError::Other("batch failed"));
    }
    std::vector<ai_classify::Vector> out;
    for (const auto& text : texts) out.push_back(prototypes ? axis(prototype_axis.at(text)) : file_vector(text));
    if (!prototypes && file_batches == short_batch) out.pop_back();
    return out;
  }

  // Queries land on the axis of the category whose id they name ("query: finance"), else nowhere.
  error::AppResult<ai_classify::Vector> encode_text(std::string_view text) const override {
    std::string id(text);
    if (id.starts_with("query: ")) id.erase(0, 7);
    auto it = axis_of_id.find(id);
    return it == axis_of_id.end() ? ai_classify::Vector(kDim, 0.0f) : axis(it->second);
  }

  std::optional<std::string> get_file_text(const std::filesystem::path& path, std::size_t) const override {
    auto it = stored_texts.find(path.string());
    if (it == stored_texts.end()) return std::nullopt;
    return it->second;
  }

  static ai_classify::Vector axis(std::size_t i) {
    ai_classify::Vector v(kDim, 0.0f);
    v[i] = 1.0f;
    return v;
  }

  // Files whose classification text starts with `name` + " " land on category `id`.
  void place(const std::string& name, const std::string& id) { file_category[name] = id; }

  std::map<std::string, std::string> stored_texts;  // path -> stored text
  bool fail_prototypes = false;
  std::size_t fail_batch = 0;   // 1-based file batch that fails; 0: none
  std::size_t short_batch = 0;  // 1-based file batch answered one vector short; 0: none

  mutable std::mutex mutex;
  mutable std::size_t file_batches = 0;
  mutable std::vector<std::size_t> batch_sizes;
  mutable std::vector<std::string> file_texts;

 private:
  ai_classify::Vector file_vector(const std::string& text) const {
    const auto name = text.substr(0, text.find(' '));
    auto it = file_category.find(name);
    if (it == file_category.end()) return ai_classify::Vector(kDim, 0.0f);
    return axis(axis_of_id.at(it->second));
  }

  std::map<std::string, std::size_t> prototype_axis;
  std::map<std::string, std::size_t> axis_of_id;
  std::map<std::string, std::string> file_category;
};

}  // namespace testsupport
