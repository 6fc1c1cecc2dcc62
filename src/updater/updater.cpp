/*
 * Finds a newer release and installs it. `check` walks the endpoints until one yields a manifest
 * or a 204, then compares versions. `download_and_install` first runs the checks that need no
 * package, then streams the package into a staged file and a running hash, and commits the file
 * only after the signature verifies. The transfer handlers return false to stop and leave their
 * reason in a `refusal` text, which is read before the transfer's own outcome.
 */
#include "updater/updater.h"

#include <fmt/format.h>

#include "updater/minisign.h"
#include "updater/staged_program.h"
#include "updater/version_order.h"

namespace updater {
namespace {

using common::Json;

// 1048576 bytes, or 1 MiB; a manifest of exactly this size is still accepted.
constexpr std::size_t kMaxManifest = 1 << 20;
constexpr std::uint64_t kProgressStep = 64 * 1024;  // chunks are reported in pieces of at least this

bool is_https(const std::string& url) { return url.rfind("https://", 0) == 0; }

std::string end_text(const net::GetOutcome& outcome) {
  using End = net::GetOutcome::End;
  // Without a default case, a compiler that checks enum switches can report an enumerator left out
  // here; the return after the switch serves values outside the list.
  switch (outcome.end) {
    case End::Complete: return "complete";
    case End::Stopped: return "stopped";
    case End::HeaderTimeout: return "no answer in time";
    case End::Stalled: return "the transfer stalled";
    case End::TooSlow: return "the transfer was too slow";
    case End::Truncated: return fmt::format("the transfer was cut short ({})", outcome.error);
    case End::Failed: return outcome.error;
  }
  return outcome.error;
}

// One manifest: its text, nothing for 204 (no update), or why it could not be had.
error::Result<std::optional<std::string>, std::string> fetch_manifest(const net::HttpClient& client,
                                                                      const std::string& url) {
  if (!is_https(url)) return error::err(fmt::format("the update endpoint {} is not HTTPS", url));
  long status = 0;
  std::string body;
  std::string refusal;
  net::GetHandlers handlers{[&](const net::ResponseHead& head) {
                              status = head.status;
                              // Any other status returns false, so the body of an error page is
                              // not collected as a manifest.
                              return status == 200 || status == 204;
                            },
                            [&](std::string_view piece) {
                              // Tested before appending, so `body` never holds more than the
                              // limit, however large a piece is.
                              if (body.size() + piece.size() > kMaxManifest) {
                                refusal = "the update manifest is too large";
                                return false;
                              }
                              body.append(piece);
                              return true;
                            }};
  const auto outcome = net::get(client, url, std::nullopt, net::GetLimits{}, handlers);
  // The most precise reason goes first. A handler that returned false also ends the transfer, so
  // testing `outcome.end` earlier would hide the size refusal or the HTTP status behind a general
  // fetch error.
  if (!refusal.empty()) return error::err(std::move(refusal));
  if (outcome.responded && status != 200 && status != 204) {
    return error::err(fmt::format("the update endpoint {} answered {}", url, net::status_text(status)));
  }
  if (outcome.end != net::GetOutcome::End::Complete) {
    return error::err(fmt::format("cannot fetch the update manifest {}: {}", url, end_text(outcome)));
  }
  // An empty optional means "no update". An empty body with status 200 is different: it is
  // returned as an empty string and goes to the manifest parser.
  if (status == 204) return std::optional<std::string>();
  return std::optional<std::string>(std::move(body));
}

// Repeats the comparison made in `check`, because an install takes whatever release its caller
// passes. An equal version is refused like an older one: 1.2.0 does not install over 1.2.0.
error::Result<error::Unit, std::string> refuse_stale(const Settings& settings, const Release& release) {
  auto newer = is_newer(release.version, settings.current_version);
  if (!newer) return error::err(std::move(newer).error());
  if (!newer.value()) {
    return error::err(
        fmt::format("version {} is not newer than the running version {}", release.version, settings.current_version));
  }
  return error::Unit{};
}

// The release step signs "sorvanta {version}" as the trusted comment, so a package released as
// one version cannot be installed as another.
error::Result<error::Unit, std::string> refuse_other_version(const Signature& signature, const Release& release) {
  const std::string expected = fmt::format("sorvanta {}", release.version);
  // The version is compared as the release spells it: `1.4.0` needs "sorvanta 1.4.0", and `v1.4.0`
  // needs "sorvanta v1.4.0", although the version comparison ignores the `v`.
  if (signature.trusted_comment != expected) {
    return error::err(fmt::format("the update signature's trusted comment does not read \"{}\"", expected));
  }
  return error::Unit{};
}

// Sums chunk lengths and reports them in steps, so the page is not called for every piece.
class ProgressBatch {
 public:
  explicit ProgressBatch(const ProgressSink& sink) : sink_(sink) {}
  void add(std::uint64_t bytes) {
    pending_ += bytes;
    // The whole sum is reported, not a fixed step: after pieces of 40000 and 40000 bytes the first
    // stays pending below 65536, and the second triggers one report of 80000.
    if (pending_ >= kProgressStep) flush();
  }
  void flush() {
    // Keeps a zero-length report from going out when the last `add` has just flushed or the
    // package was empty.
    if (pending_ == 0) return;
    if (sink_) sink_(Json{{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
  }

 private:
  // Held by reference, so the sink must outlive the batch.
  const ProgressSink& sink_;
  std::uint64_t pending_ = 0;
};

// Streams the package at `url` into `staged` and `hash`, reporting progress; refuses a wrong
// status, a package over the limit and one that ends before its announced length.
error::Result<error::Unit, std::string> download_package(const Settings& settings, const net::HttpClient& client,
                                                         const std::string& url, StagedProgram& staged,
                                                         SignatureCheck& hash, const ProgressSink& progress) {
  ProgressBatch batch(progress);
  long status = 0;
  std::optional<std::uint64_t> announced;
  std::uint64_t received = 0;
  std::string refusal;
  net::GetHandlers handlers{
      [&](const net::ResponseHead& head) {
        status = head.status;
        announced = head.content_length;
        if (status != 200) return false;
        // An announced length over the limit is refused before any byte is staged. When no length
        // is announced, the running count in the piece handler enforces the limit.
        if (announced && *announced > settings.max_package) {
          refusal = fmt::format("the update package is larger than {} bytes", settings.max_package);
          return false;
        }
        if (progress) {
          progress(
              Json{{"event", "Started"}, {"data", {{"contentLength", announced ? Json(*announced) : Json(nullptr)}}}});
        }
        return true;
      },
      [&](std::string_view piece) {
        // Counted before writing, so the piece that crosses a limit is not staged: with 100 bytes
        // announced and 90 received, a piece of 20 makes 110 and is refused whole.
        received += piece.size();
        if (received > settings.max_package || (announced && received > *announced)) {
          refusal = "the update package is longer than announced or allowed";
          return false;
        }
        if (auto written = staged.write(piece); !written) {
          refusal = std::move(written).error();
          return false;
        }
        // The hash takes the same pieces in the same order as the staged file; this is what lets
        // the signature check speak for the file's contents.
        hash.update(piece);
        batch.add(piece.size());
        return true;
      }};
  const auto outcome = net::get(client, url, std::nullopt, net::GetLimits{}, handlers);
  if (!refusal.empty()) return error::err(std::move(refusal));
  if (outcome.responded && status != 200) {
    return error::err(fmt::format("the update package {} answered {}", url, net::status_text(status)));
  }
  if (outcome.end != net::GetOutcome::End::Complete) {
    return error::err(fmt::format("cannot download the update package: {}", end_text(outcome)));
  }
  // Only a shortfall can remain here, since the piece handler has refused a surplus. Without an
  // announced length the test is skipped.
  if (announced && received != *announced) {
    return error::err(fmt::format("the update package ended after {} of {} bytes", received, *announced));
  }
  // Sends the remainder below one step, so that the reported lengths add up to `received`. Three
  // pieces of 50000 give a report of 100000 from `add` and one of 50000 here.
  batch.flush();
  // Marks the end of the transfer only; the signature check and the rename come after this event.
  if (progress) progress(Json{{"event", "Finished"}});
  return error::Unit{};
}

}  // namespace

error::Result<std::optional<Release>, std::string> check(const Settings& settings, const net::HttpClient& client) {
  if (settings.endpoints.empty()) return error::err(std::string("no update endpoint is configured"));
  std::string last_error;
  for (const auto& url : settings.endpoints) {
    auto fetched = fetch_manifest(client, url);
    // Only a failed fetch moves on to the next endpoint. Once one has answered, its word is final:
    // a 204, an unreadable manifest or a version that is not newer ends the search without asking
    // the others.
    if (!fetched) {
      last_error = std::move(fetched).error();
      continue;
    }
    if (!fetched.value()) return std::optional<Release>();
    auto release = parse_manifest(*fetched.value(), settings.platform);
    if (!release) return error::err(std::move(release).error());
    auto newer = is_newer(release.value().version, settings.current_version);
    if (!newer) return error::err(std::move(newer).error());
    if (!newer.value()) return std::optional<Release>();
    return std::optional<Release>(std::move(release).value());
  }
  // The list is not empty and a turn of the loop that did not return has stored its error, so
  // there is a message to give.
  return error::err(std::move(last_error));
}

error::Result<error::Unit, std::string> download_and_install(const Settings& settings, platform::FileSystem& files,
                                                             const net::HttpClient& client, const Release& release,
                                                             const ProgressSink& progress) {
  if (auto fresh = refuse_stale(settings, release); !fresh) return fresh;
  if (!is_https(release.url)) return error::err(fmt::format("the update package URL {} is not HTTPS", release.url));
  auto key = parse_public_key(settings.pubkey);
  if (!key) return error::err(std::move(key).error());
  auto signature = parse_signature(release.signature);
  if (!signature) return error::err(std::move(signature).error());
  if (auto same = check_key_id(key.value(), signature.value()); !same) return same;
  // Compared before the download; `finish` then proves the comment was signed.
  if (auto named = refuse_other_version(signature.value(), release); !named) return named;

  // Owned by this call: a return before `install` destroys the object, and the staged file is
  // removed with it.
  auto staged = StagedProgram::beside(settings.target, files);
  if (!staged) return error::err(std::move(staged).error());
  SignatureCheck hash;
  if (auto downloaded = download_package(settings, client, release.url, staged.value(), hash, progress); !downloaded) {
    return downloaded;
  }
  // Must stay between the download and `install`. The unverified bytes are already on disk by now,
  // but only under the temporary name.
  if (auto verified = hash.finish(key.value(), signature.value()); !verified) return verified;
  return staged.value().install();
}

}  // namespace updater
