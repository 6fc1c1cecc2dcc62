// The text a file is embedded with: stored index text first, else extracted text, else a PDF's
// metadata; and the per-file "extract" step that runs runs over a list of files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ai_classify/progress.h"
#include "ai_classify/semantic_index.h"
#include "platform/file_ops_fwd.h"

namespace ai_classify {

inline constexpr std::size_t kContentChars = 1200;
inline constexpr std::uint64_t kPdfExtractLimit = 52'428'800;    // 50 MiB
inline constexpr std::uint64_t kOtherExtractLimit = 20'971'520;  // 20 MiB
inline constexpr std::uint64_t kExtractReportEvery = 50;

// At most 1200 characters of the file's content, read through `seam`; empty when nothing
// gives text. Never fails.
std::string extract_file_content(const std::filesystem::path& path, const SemanticIndex* index,
                                 const std::optional<std::filesystem::path>& pdf_helper, platform::FileSystem& seam);

// One file of the extract step.
struct TextJob {
  std::string path;
  std::string name;
};

// Counts finished files across the calls of one run and reports "extract" at every multiple
// of 50 and at the total. Safe from worker threads.
class ExtractCounter {
 public:
  ExtractCounter(std::uint64_t total, const ProgressFn& progress) : total_(total), progress_(progress) {}
  void finished_one();

 private:
  std::uint64_t total_;
  const ProgressFn& progress_;
  std::atomic<std::uint64_t> done_{0};
};

// "{name} {content}" for each job, in job order, read on the data-parallel pool.
std::vector<std::string> classification_texts(const std::vector<TextJob>& jobs, const SemanticIndex* index,
                                              const std::optional<std::filesystem::path>& pdf_helper,
                                              ExtractCounter& counter, platform::FileSystem& seam);

}  // namespace ai_classify
