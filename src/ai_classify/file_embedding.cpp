#include "ai_classify/file_embedding.h"

#include <algorithm>
#include <iterator>

namespace ai_classify {
namespace {

void embed_batch(const std::vector<TextJob>& window, const std::vector<std::string>& texts, std::size_t begin,
                 std::size_t end, const SemanticIndex& index, const PlaceFile& place,
                 std::vector<ClassifyItem>& unclassified) {
  const std::vector<std::string> batch(texts.begin() + static_cast<std::ptrdiff_t>(begin),
                                       texts.begin() + static_cast<std::ptrdiff_t>(end));
  auto vectors = index.encode_passage_batch(batch);
  if (!vectors || vectors.value().size() != batch.size()) {
    for (std::size_t i = begin; i < end; ++i) unclassified.push_back(encoding_failed_item(window[i]));
    return;
  }
  for (std::size_t i = begin; i < end; ++i) place(window[i], texts[i], vectors.value()[i - begin]);
}

}  // namespace

void embed_files(const std::vector<TextJob>& jobs, const SemanticIndex& index,
                 const std::optional<std::filesystem::path>& pdf_helper, platform::FileSystem& seam,
                 const ProgressFn& progress, const PlaceFile& place, std::vector<ClassifyItem>& unclassified) {
  ExtractCounter counter(jobs.size(), progress);
  for (std::size_t start = 0; start < jobs.size(); start += kTextWindow) {
    const std::size_t end = std::min(start + kTextWindow, jobs.size());
    const std::vector<TextJob> window(jobs.begin() + static_cast<std::ptrdiff_t>(start),
                                      jobs.begin() + static_cast<std::ptrdiff_t>(end));
    const auto texts = classification_texts(window, &index, pdf_helper, counter, seam);
    for (std::size_t b = 0; b < window.size(); b += kEncodeBatch) {
      const std::size_t batch_end = std::min(b + kEncodeBatch, window.size());
      if (progress) progress(start + batch_end, jobs.size(), kPhaseEncode);
      embed_batch(window, texts, b, batch_end, index, place, unclassified);
    }
  }
}

ClassifyItem encoding_failed_item(const TextJob& job) {
  ClassifyItem item;
  item.file_path = job.path;
  item.file_name = job.name;
  item.reason = std::string(kFileEncodingFailed);
  return item;
}

}  // namespace ai_classify
