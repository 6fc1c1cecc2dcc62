// The built-in two-level category scheme, its thresholds and the lookups between category
// names, display names ("group/child") and ids. Pure values and functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ai_classify {

// The fallback category: the child 待分类 (id "pending") of the group 兜底 (id "uncategorized").
inline constexpr std::string_view kPendingName = "待分类";
inline constexpr std::string_view kPendingId = "pending";
// `find_parent_name` of an id that no child has.
inline constexpr std::string_view kUnknownParent = "其他";

struct CategoryChild {
  std::string id;
  std::string name;
  std::string keywords;  // words separated by single blanks
};

struct CategoryGroup {
  std::string id;
  std::string name;
  std::vector<CategoryChild> children;
};

struct ClassifyConfig {
  std::vector<CategoryGroup> groups;  // scheme order
  float high_threshold = 0.65f;
  float low_threshold = 0.45f;

  // The seven groups with their 25 children, thresholds 0.65 and 0.45.
  static ClassifyConfig default_config();

  // The id for a display name, a group name or a child name; "pending" for 待分类; empty when
  // nothing matches. Exact byte comparison, scheme order, first hit.
  static std::string category_id_for(const ClassifyConfig& config, std::string_view text);

  // The name of the group holding the child `child_id`; "其他" when no child has that id.
  static std::string find_parent_name(const std::vector<CategoryGroup>& groups, std::string_view child_id);
};

// The display name of a category name: 待分类, names holding "/" and group names unchanged;
// a child name becomes "group/child"; anything else unchanged.
std::string canonical_display_name(const std::vector<CategoryGroup>& groups, std::string_view name);

}  // namespace ai_classify
