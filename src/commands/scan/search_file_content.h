// Command `search_file_content` (async, blocking pool): lines of plain-text files that contain
// a text, case-insensitively, streamed per root as "content-search-partial" {`results`,
// `task_id`} once a batch holds 100 results or more (the root's last batch always sent).
// Answers a ContentSearchSummary; the row's failure text is "content search failed: {}".
// ZIP-based office documents (up to 20 MiB) and PDFs (up to 50 MiB, through the PDF helper
// when it was found) are searched in their extracted text, one result per file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/event_sink.h"
#include "services/scan_summary.h"
#include "platform/file_ops.h"
#include "text_util/term_prefilter.h"

namespace commands {

inline constexpr std::uint64_t kContentDefaultDepth = 20;
inline constexpr std::size_t kResultsPerFile = 50;

struct FileContentSearchResult {
  std::string path;
  std::string name;
  std::uint64_t line_number = 0;  // 1-based; 0 for extracted text
  std::string line_content;
  std::uint64_t match_start = 0;  // characters
  std::uint64_t match_end = 0;

  bool operator==(const FileContentSearchResult&) const = default;
};

}  // namespace commands

template <>
struct common::JsonRecord<commands::FileContentSearchResult> {
  using R = commands::FileContentSearchResult;
  static constexpr std::string_view name = "struct FileContentSearchResult";
  static constexpr auto fields = std::tuple{required("path", &R::path),
                                            required("name", &R::name),
                                            required("line_number", &R::line_number),
                                            required("line_content", &R::line_content),
                                            required("match_start", &R::match_start),
                                            required("match_end", &R::match_end)};
};

namespace commands {

// Where the lower-cased `term` first occurs in `text` compared in lower case, as character
// offsets of the unchanged text [start, end); nothing when it does not occur. A character
// whose lower case is longer than itself still counts as one.
std::optional<std::pair<std::uint64_t, std::uint64_t>> locate_ignoring_case(std::string_view text,
                                                                            std::string_view term);

// The results of one plain-text file, read as a stream of whole lines: at most 50, one per line;
// nothing when the file cannot be read, is not UTF-8 or has no match. A file whose raw bytes
// cannot hold the term is read once and nothing more; only the lines where the prefilter
// points are lower-cased and compared. The file is opened through `files`.
std::vector<FileContentSearchResult> match_text_file(const std::filesystem::path& walked, std::string_view term,
                                                     platform::FileSystem& files);
std::vector<FileContentSearchResult> match_text_file(const std::filesystem::path& walked,
                                                     const text_util::TermPrefilter& term, platform::FileSystem& files);

// The one result for an extracted text: the match with up to 120 characters on each side;
// nothing when the term does not occur.
std::optional<FileContentSearchResult> container_fulltext_result(const std::string& path, const std::string& name,
                                                                 std::string_view text, std::string_view term);

// The results of one regular file by its document kind; empty when it has no match or its kind
// is not searched. The file (and the helper for a PDF) goes through `files`.
std::vector<FileContentSearchResult> match_file_content(const std::filesystem::path& walked, std::string_view term,
                                                        const std::optional<std::filesystem::path>& pdf_tool,
                                                        platform::FileSystem& files);
std::vector<FileContentSearchResult> match_file_content(const std::filesystem::path& walked,
                                                        const text_util::TermPrefilter& term,
                                                        const std::optional<std::filesystem::path>& pdf_tool,
                                                        platform::FileSystem& files);

// A result as a JSON object with its keys in alphabetical order.
common::Json result_json(const FileContentSearchResult& result);

ContentSearchSummary search_file_content(std::optional<std::uint32_t> task_id, const std::string& root,
                                         const std::string& pattern, std::optional<std::uint64_t> max_depth,
                                         const std::optional<std::string>& scope,
                                         const std::optional<std::filesystem::path>& pdf_tool, const EventSink& sink,
                                         platform::FileSystem& files);

}  // namespace commands
