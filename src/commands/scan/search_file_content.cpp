#include "commands/scan/search_file_content.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "commands/scan/scan_roots.h"
#include "services/cancel.h"
#include "services/scan_events.h"
#include "services/scan_filters.h"
#include "services/scan_pipeline.h"
#include "services/volumes.h"
#include "common/text.h"
#include "common/utf8.h"
#include "doc_types/document_kind.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"
#include "text_extract/pdfglean_run.h"
#include "text_extract/zip_xml.h"

namespace commands {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kContentBatch = 100;
constexpr std::uint64_t kZipDocumentLimit = 20 * 1024 * 1024;
constexpr std::uint64_t kPdfLimit = 50 * 1024 * 1024;
constexpr std::uint64_t kSnippetReach = 120;
constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kPage = 4096;
// Files of one folder searched by one task of the pool.
constexpr std::size_t kFilesPerTask = 16;

using Opener = std::function<error::Result<platform::RegularFile, std::error_code>()>;
using Found = std::vector<FileContentSearchResult>;

// Length in bytes of the character at byte `i` of `text` (valid text: the files are checked).
std::size_t char_length(std::string_view text, std::size_t i) {
  return common::utf8::step(text, i, common::utf8::Invalid::ReplaceSubpart).length;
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
  for (std::uint64_t n = 0; n < index && i < text.size(); ++n) i += char_length(text, i);
  return std::min(i, text.size());
}

std::uint64_t size_or_zero(const fs::path& path, platform::FileSystem& files) {
  const auto st = files.status(path, true);
  return st && S_ISREG(st->st_mode) ? static_cast<std::uint64_t>(st->st_size) : 0;
}

// A buffer of one read block that starts on a page boundary (the copy from the page cache into
// a buffer that does not runs at about half the speed), with room in front of it.
class AlignedBlock {
 public:
  // Where a block is read, with at least `front` bytes before it.
  char* reads_after(std::size_t front) {
    const std::size_t lead = (front + kPage - 1) / kPage * kPage;
    if (lead + kReadBlock > size_) {
      storage_.reset(static_cast<char*>(std::aligned_alloc(kPage, lead + kReadBlock)));
      if (!storage_) throw std::bad_alloc();
      size_ = lead + kReadBlock;
    }
    return storage_.get() + lead;
  }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> storage_;
  std::size_t size_ = 0;
};

// Whether the file may hold the term anywhere: read in blocks, the raw bytes searched without
// lower-casing. False too when it cannot be read (it then has no results either).
bool may_hold_term(const Opener& open, const text_util::TermPrefilter& filter) {
  auto file = open();
  if (!file) return false;
  thread_local AlignedBlock block;
  char* const reads = block.reads_after(filter.overlap());
  std::size_t kept = 0;  // bytes of the previous block, just before `reads`
  std::uint64_t total = 0;
  for (;;) {
    std::size_t got = 0;
    if (file->read(reinterpret_cast<unsigned char*>(reads), kReadBlock, got) || got == 0) {
      return false;
    }
    total += got;
    const std::string_view bytes(reads - kept, kept + got);
    if (text_util::TermPrefilter::Scan(filter, bytes).next(0) != std::string_view::npos) return true;
    // A short read that reached the size the file had when opened is its end: no read to learn it.
    if (got < kReadBlock && file->size() > 0 && total >= file->size()) return false;
    kept = std::min(filter.overlap(), bytes.size());
    std::memmove(reads - kept, bytes.data() + bytes.size() - kept, kept);
  }
}

// The lines of one plain-text file, read in blocks of whole lines; only the lines where the
// prefilter points are compared exactly.
struct LineSearch {
  LineSearch(const text_util::TermPrefilter& filter, std::string path, std::string name)
      : filter(filter), path(std::move(path)), name(std::move(name)) {}

  // False when the file cannot be read or is not UTF-8.
  bool read(const Opener& open) {
    auto file = open();
    if (!file) return false;
    std::string buffer;
    std::size_t have = 0;
    for (;;) {
      if (buffer.size() - have < kReadBlock) buffer.resize(have + kReadBlock);
      std::size_t got = 0;
      if (file->read(reinterpret_cast<unsigned char*>(buffer.data() + have), buffer.size() - have, got)) {
        return false;
      }
      if (got == 0) break;
      const void* last = ::memrchr(buffer.data() + have, '\n', got);
      have += got;
      if (!last) continue;  // a line longer than what was read so far
      const auto end = static_cast<std::size_t>(static_cast<const char*>(last) - buffer.data()) + 1;
      if (!scan(std::string_view(buffer.data(), end))) return false;
      std::memmove(buffer.data(), buffer.data() + end, have - end);
      have -= end;
    }
    return scan(std::string_view(buffer.data(), have));  // the last line when it has no "\n"
  }

  // Whole lines (the last one maybe without its "\n"); false when they are not UTF-8.
  bool scan(std::string_view lines) {
    // The whole file must be UTF-8, so lines past the cap are still checked.
    if (!common::is_valid_utf8(lines)) return false;
    if (found.size() == kResultsPerFile) return true;
    text_util::TermPrefilter::Scan places(filter, lines);
    std::size_t pos = 0;
    while (found.size() < kResultsPerFile) {
      const std::size_t hit = places.next(pos);
      if (hit == std::string_view::npos) break;
      const void* before = ::memrchr(lines.data() + pos, '\n', hit - pos);
      const std::size_t start = before ? static_cast<std::size_t>(static_cast<const char*>(before) - lines.data()) + 1
                                       : pos;
      number += static_cast<std::uint64_t>(std::count(lines.begin() + pos, lines.begin() + start, '\n')) + 1;
      const std::size_t newline = lines.find('\n', hit);
      const bool ended = newline != std::string_view::npos;
      std::string_view line = lines.substr(start, (ended ? newline : lines.size()) - start);
      if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (auto at = locate_ignoring_case(line, filter.term())) {
        found.push_back({path, name, number, std::string(line), at->first, at->second});
      }
      pos = ended ? newline + 1 : lines.size();
    }
    number += static_cast<std::uint64_t>(std::count(lines.begin() + pos, lines.end(), '\n'));
    return true;
  }

  const text_util::TermPrefilter& filter;
  const std::string path;
  const std::string name;
  std::vector<FileContentSearchResult> found;
  std::uint64_t number = 0;  // lines before the scanned position
};

std::vector<FileContentSearchResult> match_text_opened(const fs::path& walked, const Opener& open,
                                                       const text_util::TermPrefilter& filter) {
  if (!may_hold_term(open, filter)) return {};
  LineSearch search(filter, common::lossy_utf8(normalize_volume_path(walked).string()), file_name_text(walked));
  if (!search.read(open)) return {};
  return std::move(search.found);
}

// `match_file_content` with plain-text files opened by `open`.
std::vector<FileContentSearchResult> match_opened(const fs::path& walked, const Opener& open,
                                                  const text_util::TermPrefilter& filter,
                                                  const std::optional<fs::path>& pdf_tool,
                                                  platform::FileSystem& files) {
  using doc_types::DocumentKind;
  const DocumentKind kind = doc_types::document_kind(walked);
  if (kind == DocumentKind::Unsupported) return {};
  if (kind == DocumentKind::PlainText) return match_text_opened(walked, open, filter);
  std::optional<std::string> text;
  const std::uint64_t size = size_or_zero(walked, files);
  if (kind == DocumentKind::Pdf) {
    if (!pdf_tool || size > kPdfLimit) return {};
    text = text_extract::pdfglean_via_tool(*pdf_tool, walked, files);
  } else {
    if (!doc_types::is_zip_document(walked) || size > kZipDocumentLimit) return {};
    text = text_extract::extract_zip_xml_text(walked, kind, files);
  }
  if (!text) return {};
  const std::string path = common::lossy_utf8(normalize_volume_path(walked).string());
  auto one = container_fulltext_result(path, file_name_text(walked), *text, filter.term());
  if (!one) return {};
  return {std::move(*one)};
}

struct RootSearch {
  const text_util::TermPrefilter& term;
  const std::optional<fs::path>& pdf_tool;
  const CancelFlag& flag;
  platform::FileSystem& files;

  // The files of one batch, each opened relative to its folder (the root by its path), until
  // the flag is set; each file's results go out as one message.
  void search(const PickedBatch& batch, ScanChannel<Found>& out) const {
    if (batch.root && !search_file(
                          *batch.root, [&] { return files.open_walked(*batch.root); }, out))
      return;
    for (const std::size_t index : batch.entries) {
      const std::string& name = batch.folder->entries[index].name;
      if (!search_file(
              batch.folder->path / name, [&] { return files.open_walked_in(*batch.folder, name); }, out)) {
        return;
      }
    }
  }

  // False when the flag is set.
  bool search_file(const fs::path& walked, const Opener& open, ScanChannel<Found>& out) const {
    if (is_cancelled(flag)) return false;
    auto found = match_opened(walked, open, term, pdf_tool, files);
    if (!found.empty()) out.send(std::move(found));
    return true;
  }
};

// Searches one root; answers the number of results received.
std::uint64_t search_one_root(const fs::path& root, const RootSearch& files_search, std::uint64_t depth,
                              bool reject_volumes, std::optional<std::uint32_t> id, const EventSink& sink) {
  const bool is_slash = root == fs::path("/");
  const CancelFlag& flag = files_search.flag;
  common::Json batch = common::Json::array();
  std::uint64_t count = 0;
  auto flush = [&] {
    if (batch.empty()) return;
    sink.emit("content-search-partial", partial_payload("task_id", id, "results", std::move(batch)));
    batch = common::Json::array();
  };
  stream_batches<Found>(
      root, scan_walk_settings(root, depth),
      {.choose = {.stop = [&] { return is_cancelled(flag); },
                  .accepts = [&](const WalkItem& item) { return search_walk_accepts(item, reject_volumes, is_slash); },
                  .pick =
                      [](const WalkItem& item) {
                        return doc_types::document_kind(item.path) != doc_types::DocumentKind::Unsupported;
                      }},
       .batch_size = kFilesPerTask,
       .step = [&](PickedBatch& picked, ScanChannel<Found>& out) { files_search.search(picked, out); },
       .receive =
           [&](Found&& found) {
             for (const auto& r : found) batch.push_back(result_json(r));
             if (batch.size() >= kContentBatch) flush();
             count += found.size();
             return !is_cancelled(flag);
           }},
      files_search.files);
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
    const std::size_t n = char_length(text, i);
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

std::vector<FileContentSearchResult> match_text_file(const fs::path& walked, std::string_view term,
                                                     platform::FileSystem& files) {
  return match_text_file(walked, text_util::TermPrefilter(term), files);
}

std::vector<FileContentSearchResult> match_text_file(const fs::path& walked, const text_util::TermPrefilter& filter,
                                                     platform::FileSystem& files) {
  return match_text_opened(
      walked, [&] { return files.open_walked(walked); }, filter);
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
                                                        const std::optional<fs::path>& pdf_tool,
                                                        platform::FileSystem& files) {
  return match_file_content(walked, text_util::TermPrefilter(term), pdf_tool, files);
}

std::vector<FileContentSearchResult> match_file_content(const fs::path& walked, const text_util::TermPrefilter& filter,
                                                        const std::optional<fs::path>& pdf_tool,
                                                        platform::FileSystem& files) {
  return match_opened(
      walked, [&] { return files.open_walked(walked); }, filter, pdf_tool, files);
}

common::Json result_json(const FileContentSearchResult& r) {
  return common::record_tree(r, common::KeyOrder::Alphabetical);
}

ContentSearchSummary search_file_content(std::optional<std::uint32_t> task_id, const std::string& root,
                                         const std::string& pattern, std::optional<std::uint64_t> max_depth,
                                         const std::optional<std::string>& scope,
                                         const std::optional<fs::path>& pdf_tool, const EventSink& sink,
                                         platform::FileSystem& files) {
  const CancelFlag flag = flag_for(task_id);
  const text_util::TermPrefilter term(common::to_lower(pattern));
  const std::uint64_t depth = max_depth.value_or(kContentDefaultDepth);
  const bool machine = scope == "machine";
  const RootSearch files_search{term, pdf_tool, flag, files};
  std::uint64_t total = 0;
  for (const auto& each : machine_scope_roots(scope, root, files)) {
    const fs::path walk_root(each);
    total += search_one_root(walk_root, files_search, depth, machine && walk_root == fs::path("/"), task_id, sink);
    if (is_cancelled(flag)) break;
  }
  return ContentSearchSummary{total, is_cancelled(flag)};
}

}  // namespace commands
