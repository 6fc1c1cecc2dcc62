/*
 * Finds the text that stands for a file's content by trying sources in turn and stopping at the
 * first that answers, then joins it to the file name for embedding. Many files are read in
 * parallel, with results stored by position and a shared counter told after each one.
 */
#include "ai_classify/content.h"

#include <sys/stat.h>

#include <system_error>

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include "common/text.h"
#include "pdf_meta/pdf_metadata.h"
#include "platform/file_ops.h"
#include "text_extract/extract.h"
#include "vector_index/chars.h"

namespace ai_classify {
namespace {

bool has_pdf_extension(const std::filesystem::path& path) {
  return common::to_lower(common::path_text(path.extension())) == ".pdf";
}

std::string content_prefix(std::string_view text) {
  return std::string(vector_index::chars::prefix(text, kContentChars));
}

std::uint64_t content_file_size(const std::filesystem::path& path, platform::FileSystem& seam) {
  const auto st = seam.status(path, true);
  // Anything but a regular file gives 0, which is within both limits, so extraction is still
  // tried.
  return st && S_ISREG(st->st_mode) ? static_cast<std::uint64_t>(st->st_size) : 0;
}

}  // namespace

std::string extract_file_content(const std::filesystem::path& path, const SemanticIndex* index,
                                 const std::optional<std::filesystem::path>& pdf_helper, platform::FileSystem& seam) {
  if (index != nullptr) {
    if (auto stored = index->get_file_text(path, kContentChars)) return std::move(*stored);
  }
  const bool pdf = has_pdf_extension(path);
  if (content_file_size(path, seam) <= (pdf ? kPdfExtractLimit : kOtherExtractLimit)) {
    // Any result ends the search, even an empty text. A PDF over its limit skips this step but can
    // still be described by its metadata below.
    if (auto extracted = text_extract::extract_text_prefer_native(path, pdf_helper, seam)) {
      return content_prefix(extracted->first);
    }
  }
  if (pdf) {
    if (auto metadata = pdf_meta::extract_pdf_metadata(path, seam)) {
      if (auto text = metadata->to_search_text()) return content_prefix(*text);
    }
  }
  return {};
}

void ExtractCounter::finished_one() {
  // fetch_add returns the old value, so each thread gets its own count and no milestone is
  // reported twice: a total of 120 reports at 50, 100 and 120.
  const std::uint64_t done = done_.fetch_add(1) + 1;
  if (progress_ && (done % kExtractReportEvery == 0 || done == total_)) progress_(done, total_, kPhaseExtract);
}

std::vector<std::string> classification_texts(const std::vector<TextJob>& jobs, const SemanticIndex* index,
                                              const std::optional<std::filesystem::path>& pdf_helper,
                                              ExtractCounter& counter, platform::FileSystem& seam) {
  // Sized up front so that each task writes only its own slot, which needs no lock and keeps job
  // order.
  std::vector<std::string> texts(jobs.size());
  tbb::parallel_for(std::size_t{0}, jobs.size(), [&](std::size_t i) {
    const auto& job = jobs[i];
    texts[i] = fmt::format("{} {}", job.name, extract_file_content(job.path, index, pdf_helper, seam));
    counter.finished_one();
  });
  return texts;
}

}  // namespace ai_classify
