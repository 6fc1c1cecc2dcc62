#include "commands/scan/search_file_content.h"

#include <fstream>

#include "commands/scan/scan_roots.h"
#include "services/volumes.h"
#include "common/text.h"
#include "doc_types/document_kind.h"
#include "text_extract/pdfglean_run.h"
#include "text_extract/zip_xml.h"

namespace commands {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kContentBatch = 100;
constexpr std::uint64_t kZipDocumentLimit = 20 * 1024 * 1024;
constexpr std::uint64_t kPdfLimit = 50 * 1024 * 1024;
constexpr std::uint64_t kSnippetReach = 120;

// Length in bytes of the UTF-8 sequence that starts with `lead` (valid text assumed).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >> 5 == 0x6) return 2;
  if (lead >> 4 == 0xE) return 3;
  return 4;
}

std::string fold_final_sigma(std::string text) {
  for (std::size_t at = text.find("\xCF\x82"); at != std::string::npos; at = text.find("\xCF\x82", at + 2)) {
    text[at + 1] = '\x83';
  }
  return text;
}

// Byte offset of character `index` in valid UTF-8 `text`; its size past the end.
std::size_t byte_of_char(std::string_view text, std::uint64_t index) {
  std::size_t i = 0;
  for (std::uint64_t n = 0; n < index && i < text.size(); ++n) i += sequence_length(static_cast<unsigned char>(text[i]));
  return std::min(i, text.size());
}

std::uint64_t size_or_zero(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// Searches one root; answers the number of results received.
std::uint64_t search_one_root(const fs::path& root, const std::string& term, std::uint64_t depth,
                              bool reject_volumes, const std::optional<fs::path>& pdf_tool, const CancelFlag& flag,
                              std::optional<std::uint32_t> id, const Emit& emit) {
  const bool is_slash = root == fs::path("/");
  common::Json batch = common::Json::array();
  std::uint64_t count = 0;
  auto flush = [&] {
    if (batch.empty()) return;
    emit_quietly(emit, "content-search-partial", partial_payload("task_id", id, "results", std::move(batch)));
    batch = common::Json::array();
  };
  using Found = std::vector<FileContentSearchResult>;
  stream_root<Found>(
      root, scan_walk_settings(root, depth),
      [&](const WalkItem& item) { return search_walk_accepts(item, reject_volumes, is_slash); },
      [&] { return is_cancelled(flag); },
      [&](const WalkItem& item, ScanChannel<Found>& out) {
        if (is_cancelled(flag)) return;
        auto found = match_file_content(item.path, term, pdf_tool);
        if (!found.empty()) out.send(std::move(found));
      },
      [&](Found&& found) {
        for (const auto& r : found) batch.push_back(result_json(r));
        if (batch.size() >= kContentBatch) flush();
        count += found.size();
        return !is_cancelled(flag);
      });
  flush();
  return count;
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> locate_ignoring_case(std::string_view text,
                                                                            std::string_view term) {
  std::string lowered;
  std::vector<std::uint64_t> owner;  // per byte of `lowered`: the character of `text` it came from
  lowered.reserve(text.size());
  owner.reserve(text.size());
  std::uint64_t index = 0;
  for (std::size_t i = 0; i < text.size(); ++index) {
    const auto unit = static_cast<unsigned char>(text[i]);
    const std::size_t n = std::min(sequence_length(unit), text.size() - i);
    if (n == 1) {
      lowered += static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit + 32 : unit);
      owner.push_back(index);
    } else {
      const std::string lower = common::to_lower(text.substr(i, n));
      lowered += lower;
      owner.insert(owner.end(), lower.size(), index);
    }
    i += n;
  }
  // Characters are lower-cased one by one, so a capital sigma cannot know it ends a word: final
  // and medial sigma compare equal on both sides (same byte length, offsets unchanged).
  const std::string wanted = fold_final_sigma(std::string(term));
  lowered = fold_final_sigma(std::move(lowered));
  const auto at = lowered.find(wanted);
  if (at == std::string::npos) return std::nullopt;
  if (term.empty()) {
    const std::uint64_t start = at < owner.size() ? owner[at] : index;
    return std::pair{start, start};
  }
  return std::pair{owner[at], owner[at + term.size() - 1] + 1};
}

std::vector<FileContentSearchResult> match_text_file(const fs::path& walked, std::string_view term) {
  std::ifstream in(walked, std::ios::binary);
  if (!in) return {};
  const fs::path normalised = normalize_volume_path(walked);
  const std::string path_text = common::lossy_utf8(normalised.string());
  const std::string name = file_name_text(walked);
  std::vector<FileContentSearchResult> found;
  std::string line;
  std::uint64_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The whole file must be UTF-8, so lines past the cap are still checked.
    if (!common::is_valid_utf8(line)) return {};
    if (found.size() == kResultsPerFile) continue;
    if (!line.empty() && line.back() == '\r' && !in.eof()) line.pop_back();
    if (auto at = locate_ignoring_case(line, term)) {
      found.push_back({path_text, name, number, line, at->first, at->second});
    }
  }
  if (in.bad()) return {};
  return found;
}

std::optional<FileContentSearchResult> container_fulltext_result(const std::string& path, const std::string& name,
                                                                 std::string_view text, std::string_view term) {
  const auto at = locate_ignoring_case(text, term);
  if (!at) return std::nullopt;
  const auto [a, e] = *at;
  const std::uint64_t from = a > kSnippetReach ? a - kSnippetReach : 0;
  const std::size_t first = byte_of_char(text, from);
  const std::size_t last = byte_of_char(text, e + kSnippetReach);
  return FileContentSearchResult{path, name, 0, std::string(text.substr(first, last - first)), a - from, e - from};
}

std::vector<FileContentSearchResult> match_file_content(const fs::path& walked, std::string_view term,
                                                        const std::optional<fs::path>& pdf_tool) {
  using doc_types::DocumentKind;
  const DocumentKind kind = doc_types::document_kind(walked);
  if (kind == DocumentKind::Unsupported) return {};
  if (kind == DocumentKind::PlainText) return match_text_file(walked, term);
  std::optional<std::string> text;
  const std::uint64_t size = size_or_zero(walked);
  if (kind == DocumentKind::Pdf) {
    if (!pdf_tool || size > kPdfLimit) return {};
    text = text_extract::pdfglean_via_tool(*pdf_tool, walked);
  } else {
    if (!doc_types::is_zip_document(walked) || size > kZipDocumentLimit) return {};
    text = text_extract::extract_zip_xml_text(walked, kind);
  }
  if (!text) return {};
  const std::string path = common::lossy_utf8(normalize_volume_path(walked).string());
  auto one = container_fulltext_result(path, file_name_text(walked), *text, term);
  if (!one) return {};
  return {std::move(*one)};
}

common::Json result_json(const FileContentSearchResult& r) {
  common::Json j = common::Json::object();
  j["line_content"] = r.line_content;
  j["line_number"] = r.line_number;
  j["match_end"] = r.match_end;
  j["match_start"] = r.match_start;
  j["name"] = r.name;
  j["path"] = r.path;
  return j;
}

ContentSearchSummary search_file_content(std::optional<std::uint32_t> task_id, const std::string& root,
                                         const std::string& pattern, std::optional<std::uint64_t> max_depth,
                                         const std::optional<std::string>& scope,
                                         const std::optional<fs::path>& pdf_tool, const Emit& emit,
                                         platform::FileSystem& files) {
  const CancelFlag flag = flag_for(task_id);
  const std::string term = common::to_lower(pattern);
  const std::uint64_t depth = max_depth.value_or(kContentDefaultDepth);
  const bool machine = scope == "machine";
  std::uint64_t total = 0;
  for (const auto& each : machine_scope_roots(scope, root, files)) {
    const fs::path walk_root(each);
    total += search_one_root(walk_root, term, depth, machine && walk_root == fs::path("/"), pdf_tool, flag,
                             task_id, emit);
    if (is_cancelled(flag)) break;
  }
  return ContentSearchSummary{total, is_cancelled(flag)};
}

}  // namespace commands
