// Records that carry a classification between the back end and the front end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/json_record.h"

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

}  // namespace ai_classify

template <>
struct common::JsonRecord<ai_classify::FileTriple> {
  using R = ai_classify::FileTriple;
  static constexpr std::string_view name = "a tuple of size 3";
  static constexpr bool as_tuple = true;
  static constexpr auto fields = std::tuple{required("path", &R::path), required("name", &R::name),
                                            required("kind", &R::kind)};
};

template <>
struct common::JsonRecord<ai_classify::ClassifyItem> {
  using R = ai_classify::ClassifyItem;
  static constexpr std::string_view name = "struct ClassifyItem";
  static constexpr auto fields = std::tuple{required("file_path", &R::file_path),
                                            required("file_name", &R::file_name),
                                            required("category", &R::category),
                                            defaulted("category_id", &R::category_id),
                                            required("tag", &R::tag),
                                            required("target_folder", &R::target_folder),
                                            required("confidence", &R::confidence),
                                            required("reason", &R::reason),
                                            required("is_protected", &R::is_protected),
                                            required("protection_reason", &R::protection_reason)};
};

template <>
struct common::JsonRecord<ai_classify::ClassifyPlan> {
  using R = ai_classify::ClassifyPlan;
  static constexpr std::string_view name = "struct ClassifyPlan";
  static constexpr auto fields = std::tuple{
      required("categories", &R::categories),     defaulted("category_ids", &R::category_ids),
      required("unclassified", &R::unclassified), required("protected", &R::protected_items),
      required("total_files", &R::total_files),   required("confidence_avg", &R::confidence_avg)};
};
