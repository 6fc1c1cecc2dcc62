/*
 * Sorts a list of files into a plan of categories, by month or by the built-in scheme. On the
 * scheme path a file is first checked for protection and then matched by name and kind; a
 * confident match is placed at once, and the rest can wait to be embedded and scored together.
 * Placing an item also appends its confidence to a shared list, from which the plan's average is
 * taken at the end. Small plans are merged into groups after placement, and the category ids are
 * filled after that because merging changes the keys.
 */
#include "ai_classify/classify_run.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai_classify/content.h"
#include "ai_classify/file_embedding.h"
#include "ai_classify/month.h"
#include "ai_classify/protection.h"
#include "ai_classify/rules.h"
#include "ai_classify/scheme.h"
#include "ai_classify/semantic.h"

namespace ai_classify {
namespace {

constexpr float kFallbackConfidence = 0.5f;

// Files the rules left open, waiting for their embeddings.
using SemanticList = std::vector<TextJob>;

// Sets the protected ones apart; true when `file` was protected.
bool set_apart_if_protected(const FileTriple& file, ClassifyPlan& plan) {
  auto reason = is_system_or_app_file(file.path);
  if (!reason) return false;
  plan.protected_items.push_back(make_protected_item(file.path, file.name, *reason));
  return true;
}

// Leaves category_id unset on its items; classify_files also skips grouping and id filling for
// this strategy, so the months stay the plan's keys.
void by_month(const std::vector<FileTriple>& files, ClassifyPlan& plan, std::vector<float>& confidences,
              platform::FileSystem& seam) {
  for (const auto& file : files) {
    if (set_apart_if_protected(file, plan)) continue;
    const std::string month = month_text(file.path, seam);
    ClassifyItem item;
    item.file_path = file.path;
    item.file_name = file.name;
    item.category = month;
    item.tag = month;
    item.target_folder = fmt::format("{}/{}", get_parent(file.path), month);
    item.confidence = kMonthConfidence;
    item.reason = std::string(kDateArchive);
    plan.categories[month].push_back(std::move(item));
    confidences.push_back(kMonthConfidence);
  }
}

// One run by the built-in scheme: rules, then the semantic stage window by window.
class SchemeRun {
 public:
  // Keeps references and a raw pointer, not copies, so the arguments must outlive the object;
  // classify_files uses it as a temporary within one statement.
  SchemeRun(const ClassifyConfig& config, const SemanticIndex* index,
            const std::optional<std::filesystem::path>& pdf_helper, platform::FileSystem& seam,
            const ProgressFn& progress, ClassifyPlan& plan, std::vector<float>& confidences)
      : config_(config),
        index_(index),
        pdf_helper_(pdf_helper),
        seam_(seam),
        progress_(progress),
        plan_(plan),
        confidences_(confidences) {}

  void run(const std::vector<FileTriple>& files) {
    // Must come before the loop, because place_by_rules checks whether the prototypes are empty to
    // choose between queueing a file and placing it now.
    if (index_ != nullptr) protos_ = build_prototypes(config_, *index_);
    SemanticList waiting;
    for (const auto& file : files) {
      if (set_apart_if_protected(file, plan_)) continue;
      place_by_rules(file, waiting);
    }
    if (index_ != nullptr && !waiting.empty()) place_semantically(waiting);
  }

 private:
  // A rule below high_threshold is only a second choice. With an index and prototypes the file
  // waits and its weak match is dropped, so the semantic stage starts afresh; without them the
  // weak match is used and its reason says so, and a file with no match goes to the fallback.
  void place_by_rules(const FileTriple& file, SemanticList& waiting) {
    const auto rule = rule_classify(file.name, file.kind);
    if (rule && rule->confidence >= config_.high_threshold) return place_by_rule(file, *rule, rule->reason);
    if (index_ != nullptr && !protos_.empty()) {
      waiting.push_back({file.path, file.name});
      return;
    }
    if (rule) return place_by_rule(file, *rule, fmt::format("{} (model not loaded)", rule->reason));
    place_in_fallback(file);
  }

  void place_by_rule(const FileTriple& file, const RuleMatch& rule, std::string reason) {
    // The key and the folder use the canonical name, while the tag keeps the category as the rule
    // spelled it.
    const std::string key = canonical_display_name(config_.groups, rule.category);
    ClassifyItem item;
    item.file_path = file.path;
    item.file_name = file.name;
    item.category = key;
    item.category_id = ClassifyConfig::category_id_for(config_, key);
    item.tag = rule.category;
    item.target_folder = fmt::format("{}/{}", get_parent(file.path), key);
    item.confidence = rule.confidence;
    item.reason = std::move(reason);
    file_under(key, std::move(item));
  }

  // Reached only when no rule matched and there are no prototypes to score against.
  void place_in_fallback(const FileTriple& file) {
    ClassifyItem item;
    item.file_path = file.path;
    item.file_name = file.name;
    item.category = std::string(kPendingName);
    item.category_id = std::string(kPendingId);
    item.tag = std::string(kPendingName);
    item.target_folder = fmt::format("{}/{}", get_parent(file.path), kPendingName);
    item.confidence = kFallbackConfidence;
    item.reason = "Type inference (model not loaded)";
    file_under(std::string(kPendingName), std::move(item));
  }

  // Adds one confidence for each item placed, so protected files, which never come through here,
  // do not affect the average.
  void file_under(const std::string& key, ClassifyItem item) {
    confidences_.push_back(item.confidence);
    plan_.categories[key].push_back(std::move(item));
  }

  void place_semantically(const SemanticList& waiting) {
    embed_files(
        waiting, *index_, pdf_helper_, seam_, progress_,
        [this](const TextJob& job, const std::string&, const Vector& vector) {
          auto decision = decide_semantic(config_, protos_, vector, job.name, job.path, get_parent(job.path));
          file_under(decision.key, std::move(decision.item));
        },
        plan_.unclassified);
  }

  const ClassifyConfig& config_;
  const SemanticIndex* index_;
  const std::optional<std::filesystem::path>& pdf_helper_;
  platform::FileSystem& seam_;
  const ProgressFn& progress_;
  ClassifyPlan& plan_;
  std::vector<float>& confidences_;
  // Stays empty without an index.
  std::vector<CatProtos> protos_;
};

// The group a category key merges into.
std::string group_key(const ClassifyConfig& config, const std::string& key) {
  if (key == kPendingName) return key;
  // A key such as "A/B" is looked up as group "A". Without a slash find gives npos, and substr
  // then takes the whole key.
  const std::string head = key.substr(0, key.find('/'));
  for (const auto& group : config.groups) {
    if (group.name == head) return group.name;
  }
  // Here the whole key is compared, not its head, so a bare child name "B" still finds the group
  // that holds it.
  for (const auto& group : config.groups) {
    for (const auto& child : group.children) {
      if (child.name == key) return group.name;
    }
  }
  return std::string(kPendingName);
}

}  // namespace

// Any strategy other than kByTime runs the built-in scheme. An empty list returns at once with an
// empty plan.
ClassifyPlan classify_files(std::vector<FileTriple> files, std::string_view strategy, const SemanticIndex* index,
                            const std::optional<std::filesystem::path>& pdf_helper, const ProgressFn& progress,
                            platform::FileSystem& seam) {
  ClassifyPlan plan;
  if (files.empty()) return plan;
  const auto config = ClassifyConfig::default_config();
  // Counts protected files too, so it can exceed the number of items placed.
  plan.total_files = files.size();
  std::vector<float> confidences;
  if (strategy == kByTime) {
    by_month(files, plan, confidences, seam);
  } else {
    SchemeRun(config, index, pdf_helper, seam, progress, plan, confidences).run(files);
    // The limit is on the input list, protected files included: 49 files are grouped and 50 are
    // not, however few were placed. Ids are filled afterwards so that they match the merged keys.
    if (files.size() <= kGroupingLimit) group_small_plan(plan);
    fill_category_ids(plan);
  }
  plan.confidence_avg = average_confidence(confidences);
  return plan;
}

// Builds a new map, because several old keys can end in one group; their items are appended in the
// order the keys are visited. Confidence and reason stay as they were, so the average is
// unaffected.
void group_small_plan(ClassifyPlan& plan) {
  const auto config = ClassifyConfig::default_config();
  std::map<std::string, std::vector<ClassifyItem>> grouped;
  for (auto& [key, items] : plan.categories) {
    const std::string group = group_key(config, key);
    const std::string id = ClassifyConfig::category_id_for(config, group);
    auto& target = grouped[group];
    for (auto& item : items) {
      item.category = group;
      item.tag = group;
      item.category_id = id;
      // Rebuilt from the file's own parent, not from the old target, so a folder ending in "A/B"
      // becomes one ending in "A".
      item.target_folder = fmt::format("{}/{}", get_parent(item.file_path), group);
      target.push_back(std::move(item));
    }
  }
  plan.categories = std::move(grouped);
}

void fill_category_ids(ClassifyPlan& plan) {
  const auto config = ClassifyConfig::default_config();
  // Cleared first so that a repeated call after the keys have changed leaves no stale ids.
  plan.category_ids.clear();
  for (const auto& [key, items] : plan.categories) {
    plan.category_ids[key] = ClassifyConfig::category_id_for(config, key);
  }
}

float average_confidence(const std::vector<float>& confidences) {
  // Dividing by a count of zero would give NaN.
  if (confidences.empty()) return 0.0f;
  float sum = 0.0f;
  for (const float c : confidences) sum += c;
  return sum / static_cast<float>(confidences.size());
}

}  // namespace ai_classify
