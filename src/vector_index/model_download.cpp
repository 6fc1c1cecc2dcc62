/*
 * Fetches the model and tokenizer files into the model folder, trying two hosts in an order set by
 * probes and the language. download_model holds a process-wide lock and calls download_file, which
 * walks the URLs; for each, UrlDownload makes a few attempts. Bytes go to a partial file beside
 * the target, whose size tells the next request where to resume, and the file is renamed over the
 * target only after its checks. Failures travel upwards as text.
 */
#include "vector_index/model_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "services/make_folders.h"
#include "error/app_error.h"
#include "platform/locale.h"
#include "vector_index/model_files.h"
#include "vector_index/tokenizer.h"
#include "vector_index/tokenizer_text.h"
#include "platform/file_ops.h"

namespace vector_index {

namespace {

namespace fs = std::filesystem;
using Unit = error::Unit;

// Counts transfers that ended in a retry; a restart from zero does not use one up.
constexpr int kAttemptsPerUrl = 3;

void log_line(const std::string& line) { std::fputs(line.c_str(), stderr); }

// Part seconds are cut off: 1500 ms reads "1s".
std::string seconds_text(std::chrono::milliseconds d) {
  return fmt::format("{}s", std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

// The partial file being written; closed at the end of its scope. Unlike every other file the
// program writes whole, it keeps its own name (`{target}.partial`) and stays after a failure or a
// kill, on purpose: the next download resumes from its size.
class PartialFile {
 public:
  // Opens for appending (the file must exist) or anew, through `files`; the system's text on failure.
  std::optional<std::string> open(const fs::path& path, bool append, platform::FileSystem& files) {
    // Lets go of a file held before, so a failed open leaves none held.
    file_ = platform::WritableFile();
    auto opened = files.open_for_writing(path, append ? platform::WriteMode::Append : platform::WriteMode::Truncate);
    if (!opened) return error::describe_errno(opened.error().value());
    file_ = std::move(opened.value());
    return std::nullopt;
  }

  std::optional<std::string> write(std::string_view data) {
    if (auto ec = file_.write(data)) return error::describe_errno(ec.value());
    return std::nullopt;
  }

 private:
  platform::WritableFile file_;
};

// Whether a Content-Range value ("bytes 5000-9999/10000") starts at `from`.
bool range_starts_at(const std::optional<std::string>& content_range, std::uint64_t from) {
  if (!content_range) return false;
  // The dash ends the number, so resuming at 500 does not accept "bytes 5000-9999/10000".
  const std::string expected = fmt::format("bytes {}-", from);
  return content_range->rfind(expected, 0) == 0;
}

void remove_quietly(const fs::path& path, platform::FileSystem& files) { files.remove_tree(path); }

// One file from one URL (`download_file_once`): attempts that resume from the partial file, then
// the checks before it replaces the target. Runs on the downloading thread; the arguments are
// borrowed and must outlive it.
class UrlDownload {
 public:
  // Members initialise in the order they are declared, and `resume_from_` reads the size of
  // `partial_`, so it must stay declared after it. A partial file left by an earlier run or by the
  // previous URL thus sets the first resume point.
  UrlDownload(const net::HttpClient& client, const std::string& url, const fs::path& target, bool is_model,
              const DownloadProgress& progress, const DownloadSettings& settings, platform::FileSystem& files)
      : client_(client),
        url_(url),
        target_(target),
        is_model_(is_model),
        progress_(progress),
        settings_(settings),
        files_(files),
        label_(source_label(settings.sources, url)),
        partial_(target.parent_path() / (target.filename().string() + std::string(kPartialSuffix))),
        ceiling_(is_model ? settings.model_ceiling : settings.tokenizer_ceiling),
        file_name_(is_model ? kModelFileName : kTokenizerFileName),
        resume_from_(file_size_or_zero(partial_, files)) {}

  error::Result<Unit, std::string> run() {
    for (int attempt = 1; attempt <= kAttemptsPerUrl;) {
      if (attempt > 1) pause_before(attempt);
      const Attempt got = request();
      if (got.restart) {
        restart_from_zero();
        // `attempt` stays as it is. The loop still ends, because `restarted_` allows this branch
        // once per object.
        continue;
      }
      // Bytes over the ceiling are useless to resume from, so the partial file goes; after other
      // failures it is kept. This must come before the return below, since going over the ceiling
      // sets `failure` as well.
      if (got.over_ceiling) remove_quietly(partial_, files_);
      // Looked at before the transfer's outcome, because a handler that refused the body has
      // recorded the precise cause.
      if (got.failure) return error::err(*got.failure);
      const Verdict verdict = judge(got);
      if (verdict == Verdict::Fail) return error::err(last_error_.value_or("Unknown error"));
      if (verdict == Verdict::Whole) return keep(got.downloaded);
      ++attempt;
    }
    return error::err(last_error_.value_or("Unknown error"));
  }

 private:
  // What one request left behind.
  struct Attempt {
    std::uint64_t downloaded = 0;        // bytes in the partial file
    std::uint64_t total = 0;             // expected size of the whole file, 0 when unknown
    std::optional<std::string> failure;  // ends this URL
    bool restart = false;                // the server cannot resume: start again from zero
    bool over_ceiling = false;           // the body passed the file's ceiling
    net::GetOutcome outcome;
  };
  enum class Verdict { Whole, Retry, Fail };

  void pause_before(int attempt) const {
    // Doubles each time: 2 before the second attempt and 4 before the third, then multiplied by
    // retry_scale, so a scale of 0.5 waits 1 and 2 seconds.
    const int delay = 1 << (attempt - 1);
    log_line(fmt::format("Retrying in {}s... (attempt {}/{}, resume_from={} bytes)\n", delay, attempt, kAttemptsPerUrl,
                         resume_from_));
    std::this_thread::sleep_for(std::chrono::duration<double>(delay * settings_.retry_scale));
  }

  // One GET from where the partial file ends; the file is closed when it returns.
  Attempt request() {
    Attempt got;
    got.downloaded = resume_from_;
    // The handlers refer to `got` and `file`, which must therefore live until net::get returns.
    PartialFile file;
    net::GetHandlers handlers;
    handlers.on_response = [&](const net::ResponseHead& head) { return accept_head(head, got, file); };
    handlers.on_data = [&](std::string_view piece) { return store_piece(piece, got, file); };
    // No offset is passed for an empty or missing partial file, which asks for the whole body.
    got.outcome = net::get(client_, url_, resume_from_ > 0 ? std::optional(resume_from_) : std::nullopt,
                           settings_.limits, handlers);
    return got;
  }

  // A status that refuses the body: a restart when the server cannot resume where the partial
  // file ends (once per URL), else the failure.
  bool refused(const net::ResponseHead& head, Attempt& got) const {
    if (head.status < 200 || head.status > 299) {
      // 416 means the range asked for lies outside the server's file, as when the partial file is
      // already as long as that file or longer.
      if (head.status == 416 && resume_from_ > 0 && !restarted_) {
        got.restart = true;
      } else {
        got.failure = fmt::format("Download failed: HTTP {}", net::status_text(head.status));
      }
      return true;
    }
    // A 206 that starts at another byte must not be appended, as the file would then have a gap or
    // repeated bytes. A 200 passes, and accept_head then starts the file anew.
    if (head.status != 206 || resume_from_ == 0 || range_starts_at(head.content_range, resume_from_)) return false;
    if (!restarted_) {
      got.restart = true;
    } else {
      got.failure = fmt::format("Download failed: HTTP {} (Content-Range {} does not start at byte {})",
                                net::status_text(head.status), head.content_range.value_or("missing"), resume_from_);
    }
    return true;
  }

  // Whether the body is taken: appended to the partial file when the server resumes, else anew.
  bool accept_head(const net::ResponseHead& head, Attempt& got, PartialFile& file) {
    if (refused(head, got)) return false;
    const bool append = head.status == 206 && resume_from_ > 0;
    // The server sends the body from its first byte, so the resume point is cleared before the
    // ceiling check and the totals below use it.
    if (!append) resume_from_ = 0;
    // The announced length covers only what is still to come. Clamping with min keeps the unsigned
    // subtraction from wrapping: with a ceiling of 100, a partial file of 40 leaves 60, and one of
    // 120 leaves 0.
    if (head.content_length && *head.content_length > ceiling_ - std::min(ceiling_, resume_from_)) {
      got.failure = fmt::format("Download refused: the server announces {} bytes, more than the {} a {} may have",
                                *head.content_length + resume_from_, ceiling_, file_name_);
      return false;
    }
    // Opened only after the status and size checks, so a refused response leaves the partial file
    // as it was.
    if (auto e = file.open(partial_, append, files_)) {
      got.failure = *e;
      return false;
    }
    // Without a length the size is unknown: 0, also when resuming.
    got.total = head.content_length ? *head.content_length + resume_from_ : 0;
    got.downloaded = resume_from_;
    return true;
  }

  bool store_piece(std::string_view piece, Attempt& got, PartialFile& file) const {
    // Checked again on the bytes that arrive, since the length may be missing or wrong, and before
    // the write, so the piece that would pass the ceiling never reaches the file.
    if (piece.size() > ceiling_ - std::min(ceiling_, got.downloaded)) {
      got.over_ceiling = true;
      got.failure = fmt::format("Download refused: more than {} bytes received for {}", ceiling_, file_name_);
      return false;
    }
    if (auto e = file.write(piece)) {
      got.failure = *e;
      return false;
    }
    // Raised only after the write succeeds, because judge() uses this count as the next resume
    // point.
    got.downloaded += piece.size();
    progress_(label_, got.downloaded, got.total, !is_model_);
    return true;
  }

  void restart_from_zero() {
    // Logged first, while `resume_from_` still holds the offset that was refused.
    log_line(
        fmt::format("Download of {} restarts from zero: the server cannot resume at {} bytes\n", url_, resume_from_));
    remove_quietly(partial_, files_);
    resume_from_ = 0;
    restarted_ = true;
  }

  // How the transfer ended: a whole body, or a cause in `last_error_` that another attempt may
  // mend (from what is on disk where the body came in) or that ends this URL.
  Verdict judge(const Attempt& got) {
    using End = net::GetOutcome::End;
    const net::GetLimits& limits = settings_.limits;
    switch (got.outcome.end) {
      // No body was accepted, so the resume point stands.
      case End::HeaderTimeout: return retry(fmt::format("Response timeout ({})", seconds_text(limits.header_wait)));
      case End::Failed:
        // An error once the server has responded ends this URL; one before that counts as a
        // connection problem and is retried.
        if (got.outcome.responded) return fail(got.outcome.error);
        return retry(fmt::format("Connection failed: {}", got.outcome.error));
      case End::Stalled:
        // Keeps what arrived, so the next attempt asks only for the rest.
        resume_from_ = got.downloaded;
        return retry(fmt::format("Data transfer stalled ({} timeout)", seconds_text(limits.piece_wait)));
      case End::TooSlow:
        resume_from_ = got.downloaded;
        return retry(fmt::format("Data transfer stalled (under {} bytes/s for {})", limits.low_speed_bytes,
                                 seconds_text(limits.low_speed_window)));
      case End::Stopped: return fail("Unknown error");
      case End::Complete:
      case End::Truncated: break;
    }
    // Complete and Truncated are both settled by the byte counts: 7000 of 10000 means a retry from
    // byte 7000. With no announced length there is nothing to compare, and keep() goes on to its
    // own checks.
    if (got.total == 0 || got.total == got.downloaded) return Verdict::Whole;
    resume_from_ = got.downloaded;
    return retry(fmt::format("Incomplete download: {}/{} bytes", got.downloaded, got.total));
  }
  Verdict retry(std::string why) {
    last_error_ = std::move(why);
    return Verdict::Retry;
  }
  Verdict fail(std::string why) {
    last_error_ = std::move(why);
    return Verdict::Fail;
  }

  // A whole body replaces the target once it reaches its floor and, for a tokenizer, loads.
  error::Result<Unit, std::string> keep(std::uint64_t downloaded) {
    // The partial file is removed, or the next download would resume from the wrong content.
    if (downloaded < (is_model_ ? kModelSizeFloor : kTokenizerSizeFloor)) {
      remove_quietly(partial_, files_);
      return error::err(
          fmt::format("File too small ({} bytes), likely an error page instead of the model file", downloaded));
    }
    // Loaded from the partial file, before the rename, so a tokenizer that does not load never
    // replaces the one in place.
    if (!is_model_) {
      if (auto tokenizer = Tokenizer::from_file(partial_, files_); !tokenizer) {
        remove_quietly(partial_, files_);
        return error::err(
            fmt::format("Downloaded tokenizer.json does not load: {}", tokenizer_error_text(tokenizer.error())));
      }
    }
    // Replaces the old file in one step: the partial file itself is renamed, so a whole file is
    // never copied and an interrupted download never loses what it fetched.
    if (auto ec = files_.replace_file(partial_, target_)) return error::err(ec.message());
    return Unit{};
  }

  const net::HttpClient& client_;
  const std::string& url_;
  const fs::path& target_;
  const bool is_model_;
  const DownloadProgress& progress_;
  const DownloadSettings& settings_;
  platform::FileSystem& files_;
  const std::string label_;
  // In the target's own folder, so the replacement in keep() is a rename between neighbours.
  const fs::path partial_;
  const std::uint64_t ceiling_;
  const std::string_view file_name_;
  // The offset the next request starts from; 0 asks for the whole file. accept_head() clears it
  // when the server sends everything, and judge() moves it forward after a partial transfer.
  std::uint64_t resume_from_;
  bool restarted_ = false;  // a server that cannot resume gets one fresh start per URL
  std::optional<std::string> last_error_;
};

// Created on first use and shared by all downloads in the process.
std::mutex& download_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

DownloadSettings DownloadSettings::from_env() {
  DownloadSettings settings;
  settings.sources = ModelSources::from_env();
  settings.model_dir = get_model_dir();
  settings.language = platform::preferred_language();
  if (const char* scale = std::getenv("SORVANTA_DOWNLOAD_RETRY_SCALE")) {
    char* end = nullptr;
    const double value = std::strtod(scale, &end);
    // Takes only a complete, finite, non-negative number: "0.5" and "0" count, while "2x" and "-1"
    // leave the default. A scale of 0 removes the pauses.
    if (end != scale && *end == '\0' && std::isfinite(value) && value >= 0) settings.retry_scale = value;
  }
  return settings;
}

std::uint32_t download_percent(std::uint64_t downloaded, std::uint64_t total) {
  // An unknown total shows as 0 percent and avoids a division by zero.
  if (total == 0) return 0;
  const double pct = static_cast<double>(downloaded) / static_cast<double>(total) * 100.0;
  // Fractions are cut off, so 2 of 3 gives 66; the clamp holds the result at 100 when more bytes
  // arrive than were announced.
  return static_cast<std::uint32_t>(std::clamp(pct, 0.0, 100.0));
}

common::Json download_progress_payload(const std::string& source, std::uint64_t downloaded, std::uint64_t total,
                                       bool is_tokenizer) {
  common::Json payload = common::Json::object();
  payload["downloaded"] = downloaded;
  payload["is_tokenizer"] = is_tokenizer;
  payload["pct"] = download_percent(downloaded, total);
  payload["source"] = source;
  payload["total"] = total;
  return payload;
}

bool probe_url(const net::HttpClient& client, const std::string& url, std::chrono::milliseconds limit) {
  const auto outcome = net::head(client, url, limit);
  switch (outcome.kind) {
    case net::HeadOutcome::Kind::Response:
      log_line(fmt::format("Source probe {} -> HTTP {}\n", url, net::status_text(outcome.status)));
      // Any status below 500 counts as reachable, even 404: the probe asks whether the host
      // answers, not whether the file is there.
      return outcome.status < 500;
    case net::HeadOutcome::Kind::Failed:
      log_line(fmt::format("Source probe failed ({}): {}\n", url, outcome.error));
      return false;
    case net::HeadOutcome::Kind::TimedOut:
      log_line(fmt::format("Source probe timeout ({}): {}\n", url, seconds_text(limit)));
      return false;
  }
  return false;
}

error::Result<Unit, std::string> download_file_once(const net::HttpClient& client, const std::string& url,
                                                    const fs::path& target, bool is_model,
                                                    const DownloadProgress& progress, const DownloadSettings& settings,
                                                    platform::FileSystem& files) {
  return UrlDownload(client, url, target, is_model, progress, settings, files).run();
}

error::Result<Unit, std::string> download_file(const net::HttpClient& client, const std::vector<std::string>& urls,
                                               const fs::path& target, bool is_model, const DownloadProgress& progress,
                                               const DownloadSettings& settings, platform::FileSystem& files) {
  // Returned unchanged when `urls` is empty.
  std::string last_error = "Unknown error";
  for (std::size_t i = 0; i < urls.size(); ++i) {
    auto result = download_file_once(client, urls[i], target, is_model, progress, settings, files);
    // The first URL that succeeds ends the search. When all fail, the caller gets only the last
    // cause; the earlier ones are in the log.
    if (result) return Unit{};
    last_error = std::move(result).error();
    log_line(fmt::format("Download attempt {} failed (URL: {}): {}\n", i + 1, urls[i], last_error));
  }
  return error::err(std::move(last_error));
}

error::Result<std::string, std::string> download_model(const DownloadProgress& progress,
                                                       const DownloadSettings& settings, platform::FileSystem& files) {
  auto failed = [](const std::string& cause) { return error::err(fmt::format("Model download failed: {}", cause)); };
  // Taken before the file sizes are looked at, so a second caller waits for the first and then
  // skips the files it has put in place.
  std::lock_guard lock(download_mutex());

  if (auto ec = commands::make_folders(settings.model_dir, files)) return failed(ec.message());
  auto client = net::HttpClient::create(settings.connect_timeout, settings.request_timeout);
  if (!client) return failed(client.error());

  const ModelSources& src = settings.sources;
  const std::string hub_model = src.hub_url(kModelUrlPath);
  const std::string mirror_model = src.mirror_url(kModelUrlPath);
  bool mirror_reachable = false;
  // The probes run side by side, so waiting for both takes about as long as the slower one.
  // Nothing may return between here and the join: destroying a joinable std::thread terminates the
  // program. The join also makes the plain bool fit to read afterwards.
  std::thread mirror_probe([&] { mirror_reachable = probe_url(client.value(), mirror_model, settings.probe_limit); });
  const bool official_reachable = probe_url(client.value(), hub_model, settings.probe_limit);
  mirror_probe.join();

  const bool mirror_first = use_mirror_first(official_reachable, mirror_reachable, settings.language);
  log_line(fmt::format("Model source selection: official_reachable={}, mirror_reachable={}, use_mirror_first={}\n",
                       official_reachable, mirror_reachable, mirror_first));
  // Both hosts stay in the list, so the one not preferred serves as the fallback.
  auto ordered = [&](std::string_view path) {
    std::vector<std::string> urls = {src.hub_url(path), src.mirror_url(path)};
    if (mirror_first) std::swap(urls[0], urls[1]);
    return urls;
  };

  struct FileJob {
    std::string_view name;
    std::string_view url_path;
    std::uint64_t floor;
    bool is_model;
  };
  const FileJob jobs[] = {{kModelFileName, kModelUrlPath, kModelSizeFloor, true},
                          {kTokenizerFileName, kTokenizerUrlPath, kTokenizerSizeFloor, false}};
  for (const auto& job : jobs) {
    const fs::path target = settings.model_dir / job.name;
    // A file that has reached its floor counts as present, so a repeated call fetches only what is
    // lacking.
    if (file_size_or_zero(target, files) >= job.floor) continue;
    const auto urls = ordered(job.url_path);
    // Announces the source before any byte arrives, with 0 as the unknown total.
    progress(source_label(src, urls.front()), 0, 0, !job.is_model);
    auto fetched = download_file(client.value(), urls, target, job.is_model, progress, settings, files);
    // Stops at the first file that fails; if that is the model, the tokenizer is not tried.
    if (!fetched) return failed(fetched.error());
  }
  // Also the answer when both files were already there and nothing was fetched.
  return std::string("Model download complete");
}

}  // namespace vector_index
