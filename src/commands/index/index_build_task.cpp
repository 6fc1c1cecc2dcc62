/*
 * Brings the index of one folder up to date in a fixed order: open the database, purge, walk the
 * tree, drop the files that are current, then store PDF metadata, PDF and office text, and plain
 * text. One Build object carries the run. Its phases share `index_`, `totals_` and the start
 * times, which only the building thread changes; parallel work writes into the slots of its batch
 * instead. Cancellation is looked at during the walk and before each batch, never within one, and
 * a phase that was cancelled answers false so that `run` stops there.
 */
#include "commands/index/index_build_task.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include "commands/index/get_index_log.h"
#include "commands/index/index_build_log.h"
#include "commands/index/index_progress.h"
#include "commands/index/index_registry_ops.h"
#include "commands/index/read_text_capped.h"
#include "commands/index/register_root.h"
#include "services/index_db_path.h"
#include "services/scan_walk.h"
#include "common/json_record.h"
#include "doc_types/document_kind.h"
#include "pdf_meta/pdf_metadata.h"
#include "text_extract/extract.h"
#include "text_extract/zip_xml.h"
#include "vector_index/chars.h"
#include "vector_index/database_files.h"
#include "vector_index/index_eligibility.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Paths = std::vector<fs::path>;

// The clock is steady, so a change of the system time during a build does not distort the
// durations.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Totals {
  std::uint64_t files = 0;
  std::uint64_t chunks = 0;
  std::uint64_t errors = 0;
  Totals& operator+=(const Totals& more) {
    files += more.files;
    chunks += more.chunks;
    errors += more.errors;
    return *this;
  }
  Totals operator+(const Totals& more) const { return Totals(*this) += more; }
};

// Rounds up, so a last partial batch counts: 101 items in batches of 50 give 150 / 50 = 3. No
// items give 49 / 50 = 0, and the batch loops do not run.
std::size_t batch_count(std::size_t items, std::size_t size) { return (items + size - 1) / size; }

// The limit counts characters while `resize` takes bytes, so the byte size of the allowed prefix
// is used. A text within the limit keeps its length.
std::string cut_text(std::string text) {
  text.resize(vector_index::chars::prefix(text, kMaxIndexedChars).size());
  return text;
}

// Runs `work(i)` for every index of [begin, end) in parallel, calling `done(n)` after each
// finished item with the number finished so far.
template <class Work, class Done>
void parallel_items(std::size_t begin, std::size_t end, Work work, Done done) {
  // `fetch_add` answers the value before the addition, hence the + 1. Each item gets its own
  // number from 1 to end - begin, but calls of `done` can overlap and arrive out of order.
  std::atomic<std::size_t> finished{0};
  // Returns only after all items have run, so `work`, `done` and the counter can be captured by
  // reference, and the caller can read the results without a lock.
  tbb::parallel_for(begin, end, [&](std::size_t i) {
    work(i);
    done(finished.fetch_add(1) + 1);
  });
}

// The walked files by the phase that handles them; a file stands in one list at most.
struct WalkResult {
  Paths pdfs;
  Paths office;
  Paths texts;
};

class Build {
 public:
  // The log is opened at once through `*job.files`, so `job.files` must be set before a Build is
  // made.
  Build(const IndexBuildJob& job, const BuildSlot& slot) : job_(job), slot_(slot), log_(job.root, *job.files) {}

  void run() {
    log_.line(fmt::format("═══ Start building index: {} ═══", job_.root));
    start_ = Clock::now();
    // `open_index` has already logged the failure and sent the last event.
    if (!open_index()) return;
    purge();
    auto work = walk();
    if (!work) return cancelled();
    select_current(*work);
    const std::size_t p = work->pdfs.size(), o = work->office.size(), t = work->texts.size();
    // The lists have been filtered by now, so zero also means that every file is current. The root
    // is stored as after a full build, and the 1 of 1 event completes the progress.
    if (p + o + t == 0) {
      log_.line("No indexable files, skipping");
      store_root();
      emit("fulltext", 1, 1, {}, seconds_since(start_));
      return;
    }
    // Metadata is stored before any text, so a PDF without extractable text, or a build without
    // the PDF tool, still keeps what this phase found.
    if (p > 0 && !metadata_phase(work->pdfs)) return cancelled();
    // Set even when there was no metadata phase, since `finish` computes its durations from it.
    extraction_start_ = Clock::now();
    if (!extraction_phase(work->pdfs, work->office)) return cancelled();
    text_start_ = Clock::now();
    if (!text_phase(work->texts)) return cancelled();
    finish(p + o + t);
  }

 private:
  // The counts come in as an argument because workers call this during a batch with a copy taken
  // before it. Those calls can overlap, so the event sink has to accept events from several
  // threads at once.
  void emit(const char* phase, std::uint64_t processed, std::uint64_t total, const Totals& totals, double elapsed) {
    IndexProgressPayload payload{processed, total, totals.files, totals.chunks, totals.errors, elapsed, 0.0, phase};
    job_.events->emit(kIndexProgressEvent, common::record_tree(payload));
  }

  // A database file that SQLite cannot read would fail every build of the folder. Answers
  // whether it was set aside.
  bool set_aside_damaged_database(vector_index::Check check) {
    auto moved = vector_index::set_aside_if_damaged(index_db_path(job_.root, *job_.files), check, *job_.files);
    if (!moved) {
      log_.line(fmt::format("❌ Damaged index database not set aside: {}", moved.error().to_string()));
      return false;
    }
    // Success without a path means that nothing was moved. The false answer keeps `open_index`
    // from opening the same file a second time.
    if (!moved.value()) return false;
    log_.line(fmt::format("Damaged index database set aside as {}, building a fresh index", moved.value()->string()));
    return true;
  }

  // The schema is checked before every open; every page only when the open fails, since that
  // reads the whole file.
  bool open_index() {
    // The answer is not needed here, since the open follows either way.
    set_aside_damaged_database(vector_index::Check::Schema);
    auto opened = open_and_register(job_.state, job_.root, job_.use_int8);
    if (!opened && set_aside_damaged_database(vector_index::Check::Pages)) {
      opened = open_and_register(job_.state, job_.root, job_.use_int8);
    }
    if (!opened) {
      log_.line(fmt::format("❌ Index initialization failed: {}", opened.error()));
      // Ends the progress with 1 of 1 and one error. The root is not stored on this path.
      emit("fulltext", 1, 1, Totals{0, 0, 1}, 0.0);
      return false;
    }
    index_ = opened.value();
    log_.line("Reusing registered index instance for this root");
    log_.line(fmt::format("Index initialization time: {:.2f}s", seconds_since(start_)));
    return true;
  }

  // Entries are purged before the walk. A failed purge does not stop the build.
  void purge() {
    auto purged = index_->purge_non_documents();
    if (purged && purged.value() > 0)
      log_.line(fmt::format("Purged {} non-document entries from index", purged.value()));
  }

  // Every regular file under the root (links not followed; folders that cannot be read and
  // files whose size cannot be read are skipped), sorted into the three kinds by the
  // eligibility tests. Nothing when cancelled.
  std::optional<WalkResult> walk() {
    walk_start_ = Clock::now();
    WalkResult out;
    const fs::path own_log = fs::path(job_.root) / kIndexLogName;  // changes with every build
    std::uint64_t visited = 0;
    // Tells a walk that was quit from one that reached its end, so that a partial list is never
    // taken for the whole folder.
    bool stopped = false;
    walk_tree(
        job_.root, {},
        [&](const WalkItem& item) {
          if (item.depth == 0 || !item.is_regular()) return Visit::Continue;
          // Counts regular files only, the build's own log among them. Looking at the slot once
          // per 2000 files keeps the check and the event cheap on large trees.
          if (++visited % 2000 == 0) {
            if (slot_.cancelled()) {
              stopped = true;
              return Visit::Quit;
            }
            // The total is sent as 0 because it is not known until the walk ends.
            emit("scan", visited, 0, {}, seconds_since(walk_start_));
          }
          if (visited % 20000 == 0) log_.line(fmt::format("Scan progress: {} files visited", visited));
          if (item.path == own_log) return Visit::Continue;
          if (const auto st = walk_status(item, false)) keep(out, item.path, static_cast<std::uint64_t>(st->st_size));
          return Visit::Continue;
        },
        *job_.files);
    if (stopped) return std::nullopt;
    return out;
  }

  // Adds a walked file to the list of its kind, when one takes it.
  static void keep(WalkResult& out, const fs::path& path, std::uint64_t size) {
    // The order of the tests decides: a file that more than one of them would accept goes to the
    // first list.
    if (vector_index::should_index_pdf(path, size)) {
      out.pdfs.push_back(path);
    } else if (vector_index::should_index_office(path, size)) {
      out.office.push_back(path);
    } else if (vector_index::should_index_file(path, size)) {
      out.texts.push_back(path);
    }
  }

  // Reduces each list to the files the index still wants. With 120 files found and 20 left, the
  // log says 100 skipped and 20 to process. The closing "scan" event carries the number left as
  // its total.
  void select_current(WalkResult& work) {
    const std::size_t before = work.pdfs.size() + work.office.size() + work.texts.size();
    work.pdfs = index_->filter_files_needing_fulltext(work.pdfs);
    work.office = index_->filter_files_needing_fulltext(work.office);
    work.texts = index_->filter_files_needing_fulltext(work.texts);
    const std::size_t after = work.pdfs.size() + work.office.size() + work.texts.size();
    if (after < before)
      log_.line(fmt::format("Incremental: {} unchanged files skipped, {} to process", before - after, after));
    log_.line(fmt::format("File scan: {} PDFs, {} office docs, {} text files (time: {:.2f}s)", work.pdfs.size(),
                          work.office.size(), work.texts.size(), seconds_since(walk_start_)));
    emit("scan", 0, after, {}, 0.0);
  }

  // Reads metadata in parallel, batch by batch, and stores each batch from the building thread. A
  // failed batch is counted and the next one goes on; only cancellation answers false.
  bool metadata_phase(const Paths& pdfs) {
    const std::size_t total = pdfs.size(), batches = batch_count(total, kPdfBatch);
    log_.line(fmt::format("Phase 1: Extracting metadata from {} PDFs...", total));
    emit("metadata", 0, total, {}, seconds_since(start_));
    for (std::size_t b = 0; b < batches; ++b) {
      if (slot_.cancelled()) return false;
      // With 120 PDFs there are three batches: 0 to 50, 50 to 100 and 100 to 120, the last one cut
      // by `min`.
      const std::size_t begin = b * kPdfBatch, end = std::min(total, begin + kPdfBatch);
      // One slot per PDF, addressed by its place in the batch. Workers never share a slot, so they
      // need no lock, and the results keep the order of the paths.
      std::vector<std::optional<pdf_meta::PdfMetadata>> found(end - begin);
      const Totals at_start = totals_;
      parallel_items(
          begin, end, [&](std::size_t i) { found[i - begin] = pdf_meta::extract_pdf_metadata(pdfs[i], *job_.files); },
          [&](std::size_t done) {
            // Only each tenth finished PDF sends an event. It shows the counts from before the
            // batch, since nothing of the batch is stored yet.
            if (done % 10 == 0) emit("metadata", begin + done, total, at_start, seconds_since(start_));
          });
      std::vector<std::pair<fs::path, pdf_meta::PdfMetadata>> items;
      for (std::size_t i = begin; i < end; ++i) {
        // A PDF that gave no metadata is left out and is not counted as an error.
        if (found[i - begin]) items.emplace_back(pdfs[i], std::move(*found[i - begin]));
      }
      auto stored = index_->index_pdf_metadata_batch(items);
      if (stored) {
        totals_ += Totals{stored.value().first, stored.value().second, 0};
        log_.line(fmt::format("PDF metadata batch {}/{}: {} files, {} chunks", b + 1, batches, stored.value().first,
                              stored.value().second));
      } else {
        log_.line(fmt::format("❌ PDF metadata batch error: {}", stored.error().to_string()));
        // The batch is stored by one call, so its failure counts each PDF of the batch, also those
        // that gave no metadata.
        totals_.errors += end - begin;
      }
      emit("metadata", end, total, totals_, seconds_since(start_));
    }
    // No other phase has added to `totals_` yet, so `files` holds just the PDFs stored here.
    log_.line(fmt::format("Phase 1 complete: {} PDFs indexed (time: {:.2f}s)", totals_.files, seconds_since(start_)));
    return true;
  }

  // Embeds one batch's texts and reports it as "fulltext"; what the batch adds.
  Totals embed(const std::vector<vector_index::IndexItem>& items, std::uint64_t processed, std::uint64_t total) {
    Totals added;
    // A batch without any text stores nothing but still sends its event below, so the progress
    // moves on.
    if (!items.empty()) {
      const auto began = Clock::now();
      auto stored = index_->index_files_batch(items);
      if (stored) {
        const auto [files, chunks] = stored.value();
        added = Totals{files, chunks, 0};
        // Also guards the division below: 1500 ms for 4 files are logged as 375ms/file, while 0
        // files would divide by zero.
        if (files > 0) {
          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
          log_.line(fmt::format("Embed batch: {} files, {} chunks, time {:.2f}s ({}ms/file)", files, chunks,
                                seconds_since(began), static_cast<std::uint64_t>(ms) / files));
        }
      } else {
        log_.line(fmt::format("❌ Embed batch error: {}", stored.error().to_string()));
        // A failed batch adds one error per item, and the build goes on.
        added = Totals{0, 0, items.size()};
      }
    }
    // The caller adds `added` to `totals_` only after this returns, so the event has to include it
    // by itself.
    emit("fulltext", processed, total, totals_ + added, seconds_since(start_));
    return added;
  }

  // Extracts `paths[offset..]` in batches, embedding what yields text; the paths without text
  // go to `failed`. `extract` gives a path's text and label. False when cancelled.
  template <class Extract>
  bool extract_batches(const Paths& paths, std::size_t offset, std::size_t total, Extract extract, Paths& failed) {
    for (std::size_t begin = 0; begin < paths.size(); begin += kPdfBatch) {
      if (slot_.cancelled()) return false;
      const std::size_t end = std::min(paths.size(), begin + kPdfBatch);
      // Slots as in `metadata_phase`: each worker writes only its own, and an empty one means that
      // the path gave no text.
      std::vector<std::optional<text_extract::ExtractedText>> texts(end - begin);
      const Totals at_start = totals_;
      parallel_items(
          begin, end, [&](std::size_t i) { texts[i - begin] = extract(paths[i]); },
          [&](std::size_t done) {
            // `offset` is the number of files handled before this list. With 120 PDFs ahead, the
            // tenth finished file of the second office batch reports 120 + 50 + 10 = 180.
            if (done % 10 == 0) emit("native", offset + begin + done, total, at_start, seconds_since(start_));
          });
      std::vector<vector_index::IndexItem> items;
      for (std::size_t i = begin; i < end; ++i) {
        auto& text = texts[i - begin];
        if (!text) {
          // Left to the caller to mark; it does not count as an error in `totals_`.
          failed.push_back(paths[i]);
          continue;
        }
        items.push_back({paths[i], cut_text(std::move(text->first)), std::string(text_source_label(text->second))});
      }
      totals_ += embed(items, offset + end, total);
      // Sent after `embed`, so unlike the "native" events during the batch it carries the batch's
      // own counts.
      emit("native", offset + end, total, totals_, seconds_since(start_));
    }
    return true;
  }

  // `failed_line` is known only at run time, so fmt needs `runtime` to accept it as a format; it
  // must hold one "{}" for the error. A failure is logged but not added to the errors.
  void mark(const Paths& paths, const std::string& done_line, const char* failed_line) {
    auto marked = index_->mark_files_indexed(paths);
    log_.line(marked ? done_line : fmt::format(fmt::runtime(failed_line), marked.error().to_string()));
  }

  // PDFs and office documents share one progress scale: the PDFs cover 0 to p, the office
  // documents p to `total`.
  bool extraction_phase(const Paths& pdfs, const Paths& office) {
    const std::size_t p = pdfs.size(), total = p + office.size();
    emit("native", 0, total, totals_, seconds_since(start_));
    const auto& tool = job_.pdf_tool;
    Paths scanned, failed;
    // Without the tool `scanned` stays empty, so these PDFs are not marked as indexed further
    // down.
    if (p > 0 && !tool) {
      log_.line("pdfglean tool unavailable: PDFs keep metadata-stage indexing");
    } else if (p > 0) {
      log_.line(fmt::format("Native extraction: extracting full-text from {} PDFs via PDFKit...", p));
      if (!extract_batches(
              pdfs, 0, total, [&](const fs::path& path) { return text_extract::extract_text(path, tool, *job_.files); },
              scanned)) {
        return false;
      }
      log_.line(fmt::format("PDF extraction: {} with text, {} scanned (no extractable text)", p - scanned.size(),
                            scanned.size()));
    }
    std::size_t office_texts = 0;
    if (!office.empty()) {
      log_.line(
          fmt::format("Native extraction: extracting full-text from {} office docs (native index first, built-in "
                      "zip+XML fallback)...",
                      office.size()));
      // Gives the zip text the same shape as the PDF text, the text with its source, so that
      // `extract_batches` serves both kinds.
      auto zip_text = [this](const fs::path& path) -> std::optional<text_extract::ExtractedText> {
        auto text = text_extract::extract_zip_xml_text(path, doc_types::document_kind(path), *job_.files);
        if (!text) return std::nullopt;
        return text_extract::ExtractedText{std::move(*text), text_extract::TextSource::ZipXml};
      };
      if (!extract_batches(office, p, total, zip_text, failed)) return false;
      office_texts = office.size() - failed.size();
      if (!failed.empty()) {
        mark(failed, fmt::format("Marked {} office docs as indexed (extraction failed)", failed.size()),
             "Failed to mark failed office docs as indexed: {}");
      }
      log_.line(fmt::format("Office extraction: {} via native index, {} via built-in zip+XML, {} failed", 0,
                            office_texts, failed.size()));
    }
    // Reached only when neither extraction was cancelled; after a cancel the scanned PDFs found so
    // far stay unmarked.
    if (!scanned.empty()) {
      mark(scanned, fmt::format("Marked {} scanned PDFs as indexed", scanned.size()),
           "Failed to mark scanned PDFs as indexed: {}");
    }
    // Without the tool `scanned` is empty, and p - 0 would report every PDF as extracted; hence
    // the separate 0.
    const std::size_t pdf_texts = tool ? p - scanned.size() : 0;
    const std::size_t extracted = pdf_texts + office_texts;
    log_.line(
        fmt::format("Native extraction: {} files extracted full-text ({} via native index, {} built-in), {} failed, "
                    "time {:.2f}s",
                    extracted, 0, extracted, failed.size() + scanned.size(), seconds_since(extraction_start_)));
    return true;
  }

  // Reads each batch in parallel, then embeds it in one call. Per-file progress is not sent here;
  // the "fulltext" event of `embed` reports each batch.
  bool text_phase(const Paths& texts) {
    const std::size_t total = texts.size(), batches = batch_count(total, kTextBatch);
    for (std::size_t b = 0; b < batches; ++b) {
      if (slot_.cancelled()) return false;
      const std::size_t begin = b * kTextBatch, end = std::min(total, begin + kTextBatch);
      std::vector<std::optional<std::string>> read(end - begin);
      parallel_items(
          begin, end,
          [&](std::size_t i) {
            const auto began = Clock::now();
            read[i - begin] = read_text_capped(texts[i], *job_.files);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
            // Goes to standard error only, not to the folder's log.
            if (ms > 100) fmt::print(stderr, "[Index] Slow read {}ms: {}\n", ms, texts[i].string());
          },
          [](std::size_t) {});
      std::vector<vector_index::IndexItem> items;
      for (std::size_t i = begin; i < end; ++i) {
        // A file that could not be read is left out without an error, yet `end` below still counts
        // it as processed.
        if (read[i - begin]) items.push_back({texts[i], std::move(*read[i - begin]), "plain"});
      }
      totals_ += embed(items, end, total);
      // Logs every twentieth batch and the last: 2350 texts make 24 batches, with lines after 20
      // and 24.
      if ((b + 1) % 20 == 0 || b + 1 == batches) {
        log_.line(fmt::format("Text batch {}/{} done ({} files so far)", b + 1, batches, end));
      }
    }
    return true;
  }

  // Called when a build reaches its end or finds nothing to do, not after a cancel or a failed
  // open. A failure here is only logged.
  void store_root() {
    auto stored = index_->set_indexed_root(job_.root);
    if (!stored) log_.line(fmt::format("Failed to save indexed_root: {}", stored.error().to_string()));
  }

  // `indexable` counts the files left after the filter, not all files of the folder. Errors do not
  // keep the root from being stored.
  void finish(std::size_t indexable) {
    log_.line(fmt::format("Embedding complete: {} indexable files, cumulative totals: {} files / {} chunks / {} errors",
                          indexable, totals_.files, totals_.chunks, totals_.errors));
    store_root();
    const double total = seconds_since(start_);
    if (totals_.errors > 0) {
      log_.line(fmt::format("Index complete: {}/{} files ({} chunks), {} errors, time {:.1f}s", totals_.files,
                            indexable, totals_.chunks, totals_.errors, total));
    } else {
      log_.line(
          fmt::format("Index complete: {} files ({} chunks), time {:.1f}s", totals_.files, totals_.chunks, total));
    }
    const auto secs = [](Clock::time_point from, Clock::time_point to) {
      return std::chrono::duration<double>(to - from).count();
    };
    // The spans follow the phases, not the kind of work: "metadata" starts at `start_` and so
    // includes opening and walking, "extraction" includes embedding the PDF and office texts, and
    // "embedding" includes reading the plain texts.
    log_.line(fmt::format("Performance: metadata {:.1f}s, extraction {:.1f}s, embedding {:.1f}s, total {:.1f}s",
                          secs(start_, extraction_start_), secs(extraction_start_, text_start_),
                          secs(text_start_, Clock::now()), total));
  }

  // The stored index stays as written so far; the root is not marked built, so the next
  // build takes up what is left.
  void cancelled() {
    log_.line("Index build cancelled");
    // The 1 of 1 event ends the progress, with the counts stored before the cancel.
    emit("fulltext", 1, 1, totals_, seconds_since(start_));
  }

  // Borrowed, like `slot_`: both must outlive the Build.
  const IndexBuildJob& job_;
  const BuildSlot& slot_;
  IndexBuildLog log_;
  // Null until `open_index` succeeds; the later steps use it without a test.
  SharedIndex index_;
  Totals totals_;
  Clock::time_point start_, walk_start_, extraction_start_, text_start_;
};

}  // namespace

void run_index_build(const IndexBuildJob& job, const BuildSlot& slot) { Build(job, slot).run(); }

}  // namespace commands
