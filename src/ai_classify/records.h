// Records that carry a classification between the back end and the front end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_read.h"

namespace ai_classify {

// One file as listed for classification: path, name, kind id of `commands::infer_kind`.
// Crosses as a JSON array of exactly three strings.
struct FileTriple {
  std::string path;
  std::string name;
  std::string kind;

  bool operator==(const FileTriple&) const = default;
};

struct ClassifyItem {
  std::string file_path;
  std::string file_name;
  std::string category;
  std::string category_id;  // may be missing when read back: then empty
  std::string tag;
  std::string target_folder;
  float confidence = 0.0f;
  std::string reason;
  bool is_protected = false;
  std::string protection_reason;
};

struct ClassifyPlan {
  std::map<std::string, std::vector<ClassifyItem>> categories;
  std::map<std::string, std::string> category_ids;  // may be missing when read back
  std::vector<ClassifyItem> unclassified;
  std::vector<ClassifyItem> protected_items;  // JSON key "protected"
  std::uint64_t total_files = 0;
  float confidence_avg = 0.0f;
};

void to_json(common::Json& j, const FileTriple& t);
void to_json(common::Json& j, const ClassifyItem& item);
void to_json(common::Json& j, const ClassifyPlan& plan);

}  // namespace ai_classify

template <>
struct common::JsonRead<ai_classify::FileTriple> {
  static common::ReadResult<ai_classify::FileTriple> read(const common::Json& v);
};
template <>
struct common::JsonRead<ai_classify::ClassifyItem> {
  static common::ReadResult<ai_classify::ClassifyItem> read(const common::Json& v);
};
template <>
struct common::JsonRead<ai_classify::ClassifyPlan> {
  static common::ReadResult<ai_classify::ClassifyPlan> read(const common::Json& v);
};
