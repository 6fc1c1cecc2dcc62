/*
 * Classifies files under a scheme given as text, using their embeddings and the words in them. The
 * scheme is parsed and its categories are embedded before any file is looked at, so an empty
 * scheme, a missing engine or a failed encoding returns an error and no partial plan. Protected
 * files are then set apart, the others go through embed_files, and a Placement turns the results
 * into plan items while collecting confidences. The average and the category ids come last, since
 * both depend on all placements being done.
 */
#include "ai_classify/custom_run.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai_classify/classify_run.h"
#include "ai_classify/content.h"
#include "ai_classify/custom_decision.h"
#include "ai_classify/custom_scheme.h"
#include "ai_classify/file_embedding.h"
#include "ai_classify/protection.h"
#include "ai_classify/scheme.h"

namespace ai_classify {
namespace {

using error::AppError;

// The categories with their prototype embeddings, in scheme order.
error::AppResult<std::vector<CustomCat>> embed_categories(const std::vector<SchemeCategory>& scheme,
                                                          const SemanticIndex& engine) {
  std::vector<CustomCat> categories;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // The id is the position counted from 0, so the first category is "custom:0" and ids shift
    // when the scheme is reordered.
    CustomCat category{fmt::format("custom:{}", i), scheme[i].name, custom_match_words(scheme[i]), {}};
    for (const auto& text : custom_prototype_texts(scheme[i])) {
      auto vector = engine.encode_text("query: " + text);
      // One text that cannot be encoded fails the whole scheme, and the categories finished so far
      // are dropped.
      if (!vector) {
        return error::err(
            AppError::Other(fmt::format("Failed to encode category prototypes: {}", vector.error().to_string())));
      }
      category.prototypes.push_back(std::move(vector).value());
    }
    categories.push_back(std::move(category));
  }
  return categories;
}

// Files the run places, under their category's name or the fallback's.
class Placement {
 public:
  // Holds both arguments by reference, so they must outlive the object.
  Placement(const std::vector<CustomCat>& categories, ClassifyPlan& plan) : categories_(categories), plan_(plan) {}

  void place(const TextJob& job, const std::string& text, const Vector& vector) {
    const CustomDecision decision = decide_custom(categories_, vector, job.name, text);
    // The decision's index is into the same vector that was passed in. The pointer stays null for
    // the fallback, and the key and id below both switch on it.
    const CustomCat* category = decision.category ? &categories_[*decision.category] : nullptr;
    const std::string key = category ? category->name : std::string(kPendingName);
    ClassifyItem item;
    item.file_path = job.path;
    item.file_name = job.name;
    item.category = key;
    item.category_id = category ? category->id : std::string(kPendingId);
    item.tag = key;
    item.target_folder = fmt::format("{}/{}", get_parent(job.path), key);
    item.confidence = decision.confidence;
    item.reason = decision.reason;
    confidences_.push_back(item.confidence);
    plan_.categories[key].push_back(std::move(item));
  }

  // Covers only what has been placed so far, so it is meant to be read after embed_files returns;
  // with nothing placed it gives 0.
  float average() const { return average_confidence(confidences_); }

 private:
  const std::vector<CustomCat>& categories_;
  ClassifyPlan& plan_;
  std::vector<float> confidences_;
};

// Each key's category id: the category of that name, else the fallback's.
void fill_custom_ids(const std::vector<CustomCat>& categories, ClassifyPlan& plan) {
  for (const auto& entry : plan.categories) {
    const std::string& key = entry.first;
    // Plan keys are names, so the id is found again by name; if two categories shared one, the
    // first in scheme order would give the id.
    const auto found = std::find_if(categories.begin(), categories.end(),
                                    [&](const CustomCat& category) { return category.name == key; });
    plan.category_ids[key] = found != categories.end() ? found->id : std::string(kPendingId);
  }
}

}  // namespace

error::AppResult<ClassifyPlan> classify_files_custom(std::vector<FileTriple> files, std::string_view scheme_text,
                                                     const SemanticIndex* engine,
                                                     const std::optional<std::filesystem::path>& pdf_helper,
                                                     const ProgressFn& progress, platform::FileSystem& seam) {
  const auto scheme = parse_custom_scheme(scheme_text);
  // Checked before the engine, so an empty scheme is the error reported even when no engine is
  // given.
  if (scheme.empty()) return error::err(AppError::Other(std::string(kSchemeEmpty)));
  if (engine == nullptr) return error::err(AppError::Other(std::string(kNoEngine)));
  auto categories = embed_categories(scheme, *engine);
  if (!categories) return error::err(std::move(categories).error());

  ClassifyPlan plan;
  // Protected files are counted here as well.
  plan.total_files = files.size();
  std::vector<TextJob> jobs;
  for (auto& file : files) {
    if (auto reason = is_system_or_app_file(file.path)) {
      plan.protected_items.push_back(make_protected_item(file.path, file.name, *reason));
    } else {
      // The strings are moved only in this branch, after the protection check has read the path;
      // the other branch still needs them for its item.
      jobs.push_back({std::move(file.path), std::move(file.name)});
    }
  }
  Placement placement(categories.value(), plan);
  // The callback refers to `placement` and updates it without a lock, so calls must come one at a
  // time and be over when embed_files returns, because the average is read right after.
  embed_files(
      jobs, *engine, pdf_helper, seam, progress,
      [&](const TextJob& job, const std::string& text, const Vector& vector) { placement.place(job, text, vector); },
      plan.unclassified);
  plan.confidence_avg = placement.average();
  fill_custom_ids(categories.value(), plan);
  return plan;
}

}  // namespace ai_classify
