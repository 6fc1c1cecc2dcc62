#include "ai_classify/custom_run.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai_classify/classify_run.h"
#include "ai_classify/content.h"
#include "ai_classify/custom_decision.h"
#include "ai_classify/custom_scheme.h"
#include "ai_classify/protection.h"
#include "ai_classify/scheme.h"
#include "vector_index/vector_index.h"

namespace ai_classify {
namespace {

using error::AppError;

class IndexEngine final : public CustomEngine {
 public:
  explicit IndexEngine(std::shared_ptr<vector_index::VectorIndex> index) : index_(std::move(index)) {}

  error::AppResult<std::vector<Vector>> encode_passage_batch(const std::vector<std::string>& texts) const override {
    return index_->encode_passage_batch(texts);
  }
  std::optional<std::string> get_file_text(const std::filesystem::path& path, std::size_t max_chars) const override {
    return index_->get_file_text(path, max_chars);
  }
  error::AppResult<Vector> encode_text(std::string_view text) const override { return index_->encode_text(text); }

 private:
  std::shared_ptr<vector_index::VectorIndex> index_;
};

// The categories with their prototype embeddings, in scheme order.
error::AppResult<std::vector<CustomCat>> embed_categories(const std::vector<SchemeCategory>& scheme,
                                                          const CustomEngine& engine) {
  std::vector<CustomCat> categories;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    CustomCat category{fmt::format("custom:{}", i), scheme[i].name, custom_match_words(scheme[i]), {}};
    for (const auto& text : custom_prototype_texts(scheme[i])) {
      auto vector = engine.encode_text("query: " + text);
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

// One run over the files to classify: texts window by window, embeddings batch by batch.
class CustomRun {
 public:
  CustomRun(const std::vector<CustomCat>& categories, const CustomEngine& engine,
            const std::optional<std::filesystem::path>& pdf_helper, const ProgressFn& progress, ClassifyPlan& plan)
      : categories_(categories), engine_(engine), pdf_helper_(pdf_helper), progress_(progress), plan_(plan) {}

  void run(const std::vector<TextJob>& jobs) {
    ExtractCounter counter(jobs.size(), progress_);
    for (std::size_t start = 0; start < jobs.size(); start += kTextWindow) {
      const std::size_t end = std::min(start + kTextWindow, jobs.size());
      const std::vector<TextJob> window(jobs.begin() + static_cast<std::ptrdiff_t>(start),
                                        jobs.begin() + static_cast<std::ptrdiff_t>(end));
      const auto texts = classification_texts(window, &engine_, pdf_helper_, counter);
      for (std::size_t b = 0; b < window.size(); b += kEncodeBatch) {
        const std::size_t batch_end = std::min(b + kEncodeBatch, window.size());
        if (progress_) progress_(start + batch_end, jobs.size(), kPhaseEncode);
        place_batch(window, texts, b, batch_end);
      }
    }
    plan_.confidence_avg = average_confidence(confidences_);
  }

 private:
  void place_batch(const std::vector<TextJob>& window, const std::vector<std::string>& texts, std::size_t begin,
                   std::size_t end) {
    const std::vector<std::string> batch(texts.begin() + static_cast<std::ptrdiff_t>(begin),
                                         texts.begin() + static_cast<std::ptrdiff_t>(end));
    auto vectors = engine_.encode_passage_batch(batch);
    const bool embedded = vectors && vectors.value().size() == batch.size();
    for (std::size_t i = begin; i < end; ++i) {
      if (!embedded) {
        plan_.unclassified.push_back(encoding_failed(window[i]));
        continue;
      }
      const auto decision = decide_custom(categories_, vectors.value()[i - begin], window[i].name, texts[i]);
      place(window[i], decision);
    }
  }

  void place(const TextJob& job, const CustomDecision& decision) {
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

  static ClassifyItem encoding_failed(const TextJob& job) {
    ClassifyItem item;
    item.file_path = job.path;
    item.file_name = job.name;
    item.reason = "File encoding failed";
    return item;
  }

  const std::vector<CustomCat>& categories_;
  const CustomEngine& engine_;
  const std::optional<std::filesystem::path>& pdf_helper_;
  const ProgressFn& progress_;
  ClassifyPlan& plan_;
  std::vector<float> confidences_;
};

// Each key's category id: the category of that name, else the fallback's.
void fill_custom_ids(const std::vector<CustomCat>& categories, ClassifyPlan& plan) {
  for (const auto& [key, items] : plan.categories) {
    const auto found = std::find_if(categories.begin(), categories.end(),
                                    [&](const CustomCat& category) { return category.name == key; });
    plan.category_ids[key] = found != categories.end() ? found->id : std::string(kPendingId);
  }
}

}  // namespace

std::shared_ptr<const CustomEngine> custom_engine_of(std::shared_ptr<vector_index::VectorIndex> index) {
  if (!index) return nullptr;
  return std::make_shared<IndexEngine>(std::move(index));
}

error::AppResult<ClassifyPlan> classify_files_custom(std::vector<FileTriple> files, std::string_view scheme_text,
                                                     const CustomEngine* engine,
                                                     const std::optional<std::filesystem::path>& pdf_helper,
                                                     const ProgressFn& progress) {
  const auto scheme = parse_custom_scheme(scheme_text);
  if (scheme.empty()) return error::err(AppError::Other(std::string(kSchemeEmpty)));
  if (engine == nullptr) return error::err(AppError::Other(std::string(kNoEngine)));
  auto categories = embed_categories(scheme, *engine);
  if (!categories) return error::err(std::move(categories).error());

  ClassifyPlan plan;
  plan.total_files = files.size();
  std::vector<TextJob> jobs;
  for (auto& file : files) {
    if (auto reason = is_system_or_app_file(file.path)) {
      plan.protected_items.push_back(make_protected_item(file.path, file.name, *reason));
    } else {
      jobs.push_back({std::move(file.path), std::move(file.name)});
    }
  }
  CustomRun(categories.value(), *engine, pdf_helper, progress, plan).run(jobs);
  fill_custom_ids(categories.value(), plan);
  return plan;
}

}  // namespace ai_classify
