/*
 * Makes HEAD and GET requests, each on a fresh libcurl handle, and turns the results into outcome
 * values. Both calls apply the shared options with configure and block in easy_perform until the
 * end. For a GET, libcurl calls back into a Transfer on the stack: header lines build the final
 * response's head, body pieces go to the caller's handler, and ticks check the time limits. A
 * callback that stops the transfer first sets a flag there, and get reads those flags afterwards
 * to name the reason.
 */
#include "net/http_client.h"

#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "net/curl_library.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  const CurlLibrary* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

std::string_view reason_phrase(long code) {
  switch (code) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "<unknown status code>";
  }
}

// The prefix must be in lower case, since only text is lowered. The cast is needed because tolower
// is undefined for negative values, which bytes from 0x80 up can have as char.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Returns a view into the argument's buffer. A bare CR LF trims to empty, which is how on_header
// finds the end of the headers.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Common settings of every request: timeouts, protocols, redirects, TLS left on.
void configure(const CurlLibrary& curl, CURL* easy, const HttpClient& client, const std::string& url,
               char* error_buffer) {
  curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // libcurl keeps this pointer, so the buffer must outlive the handle; head and get declare it
  // before easy, which destroys it after.
  curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(client.connect_timeout.count()));
  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  const bool secure = url.rfind("https://", 0) == 0;
  curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl.easy_setopt(easy, CURLOPT_USERAGENT, "sorvanta");
  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!client.ca_file.empty()) curl.easy_setopt(easy, CURLOPT_CAINFO, client.ca_file.c_str());
}

std::string client_error(const CurlLibrary& curl, CURLcode code, const char* error_buffer) {
  // The buffer starts zeroed, so an empty one means libcurl gave no details and the general text
  // for the code has to do.
  if (error_buffer[0] != '\0') return error_buffer;
  return curl.easy_strerror(code);
}

// State of one streamed GET, reached from libcurl's callbacks.
struct Transfer {
  const GetLimits* limits = nullptr;
  const GetHandlers* handlers = nullptr;
  Clock::time_point start;
  Clock::time_point last_piece;
  ResponseHead head;
  bool has_location = false;
  bool responded = false;
  bool stopped = false;
  bool header_timeout = false;
  bool stalled = false;
  bool too_slow = false;
  Clock::time_point window_start;  // the low-speed rule's current window
  std::uint64_t window_bytes = 0;

  // One header line; a blank line ends a response's headers.
  bool on_header(std::string_view line) {
    // Each redirect hop and each interim reply starts with its own status line, so what was
    // gathered before is dropped. Without the reset, the Location of a 301 would make a later 304
    // look like another redirect.
    if (line.rfind("HTTP/", 0) == 0) {
      head = ResponseHead{};
      has_location = false;
      const auto space = line.find(' ');
      if (space != std::string_view::npos) {
        auto code = line.substr(space + 1);
        // In "HTTP/1.1 200 OK" the text after the first space is "200 OK", and from_chars stops at
        // the next space with 200.
        std::from_chars(code.data(), code.data() + code.size(), head.status);
      }
      return true;
    }
    if (trim(line).empty()) {
      if (head.status >= 100 && head.status < 200) return true;
      // A 3xx without Location, such as 304, leads nowhere and is reported as the final response.
      if (head.status >= 300 && head.status < 400 && has_location) return true;  // followed by the client
      // Set before the handler runs, so the outcome says responded even when the handler refuses.
      // From here on_tick drops the header limit and applies the two body limits, both counted
      // from this moment.
      responded = true;
      last_piece = Clock::now();
      window_start = last_piece;
      window_bytes = 0;
      if (!handlers->on_response(head)) {
        stopped = true;
        return false;
      }
      return true;
    }
    if (starts_with_nocase(line, "content-length:")) {
      auto value = trim(line.substr(15));
      std::uint64_t n = 0;
      // Text that is not a number, or one over 64 bits, leaves content_length empty rather than
      // zero.
      if (std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc{}) head.content_length = n;
    } else if (starts_with_nocase(line, "content-range:")) {
      head.content_range = std::string(trim(line.substr(14)));
    } else if (starts_with_nocase(line, "location:")) {
      has_location = true;
    }
    return true;
  }

  bool on_data(std::string_view piece) {
    // Taken before the handler runs, so the time the handler spends counts towards piece_wait.
    last_piece = Clock::now();
    window_bytes += piece.size();
    if (!handlers->on_data(piece)) {
      stopped = true;
      return false;
    }
    return true;
  }

  // False ends the transfer when a time limit has passed.
  bool on_tick() {
    const auto now = Clock::now();
    // start is not reset between redirects, so header_wait covers connecting and all hops
    // together.
    if (!responded && now - start > limits->header_wait) {
      header_timeout = true;
      return false;
    }
    if (responded && now - last_piece > limits->piece_wait) {
      stalled = true;
      return false;
    }
    // The window closes at the first tick past its length, so the rate is judged on the real
    // elapsed time: at 1024 bytes per second and a tick after 31 s, fewer than 31744 bytes end the
    // transfer. A passed window starts again from zero, so an early burst cannot make up for a
    // later slow stretch.
    if (responded && now - window_start >= limits->low_speed_window) {
      const double seconds = std::chrono::duration<double>(now - window_start).count();
      if (static_cast<double>(window_bytes) < static_cast<double>(limits->low_speed_bytes) * seconds) {
        too_slow = true;
        return false;
      }
      window_start = now;
      window_bytes = 0;
    }
    return true;
  }
};

// libcurl takes a count other than the one it passed as an order to abort, so 0 stops the
// transfer.
std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return t->on_header(std::string_view(data, size * count)) ? size * count : 0;
}

std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  return t->on_data(std::string_view(data, size * count)) ? size * count : 0;
}

// Here the sense is reversed: nonzero aborts. libcurl also calls this while no data moves, which
// lets on_tick notice silence.
int tick_callback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->on_tick() ? 0 : 1;
}

}  // namespace

error::Result<HttpClient, std::string> HttpClient::create(std::chrono::milliseconds connect_timeout,
                                                          std::chrono::milliseconds request_timeout) {
  if (const auto& curl = curl_library(); !curl) return error::err(curl.error());
  return HttpClient{connect_timeout, request_timeout, {}};
}

std::string status_text(long code) { return fmt::format("{} {}", code, reason_phrase(code)); }

// An HTTP error such as 404 is still a Response, since libcurl reports success for it.
HeadOutcome head(const HttpClient& client, const std::string& url, std::chrono::milliseconds limit) {
  const auto& loaded = curl_library();
  if (!loaded) return {HeadOutcome::Kind::Failed, 0, loaded.error()};
  const CurlLibrary& curl = *loaded.value();
  char error_buffer[CURL_ERROR_SIZE] = {};
  Easy easy(curl.easy_init(), EasyDeleter{&curl});
  if (!easy) return {HeadOutcome::Kind::Failed, 0, "cannot create a request"};
  configure(curl, easy.get(), client, url, error_buffer);
  curl.easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
  curl.easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  const CURLcode rc = curl.easy_perform(easy.get());
  // The connect timeout gives the same code, so a host that cannot be reached in time also ends as
  // TimedOut.
  if (rc == CURLE_OPERATION_TIMEDOUT) return {HeadOutcome::Kind::TimedOut, 0, client_error(curl, rc, error_buffer)};
  if (rc != CURLE_OK) return {HeadOutcome::Kind::Failed, 0, client_error(curl, rc, error_buffer)};
  long status = 0;
  curl.easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  return {HeadOutcome::Kind::Response, status, {}};
}

GetOutcome get(const HttpClient& client, const std::string& url, std::optional<std::uint64_t> range_from,
               const GetLimits& limits, const GetHandlers& handlers) {
  const auto& loaded = curl_library();
  if (!loaded) return {GetOutcome::End::Failed, false, loaded.error()};
  const CurlLibrary& curl = *loaded.value();
  char error_buffer[CURL_ERROR_SIZE] = {};
  Easy easy(curl.easy_init(), EasyDeleter{&curl});
  if (!easy) return {GetOutcome::End::Failed, false, "cannot create a request"};
  configure(curl, easy.get(), client, url, error_buffer);
  // Running into this limit ends as Failed, because libcurl enforces it itself and no flag is set.
  curl.easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(client.request_timeout.count()));

  Slist headers(nullptr, SlistDeleter{&curl});
  std::string range_header;
  if (range_from) {
    // The range is open-ended: 500 gives "bytes=500-". A server may ignore it and send the whole
    // body with 200, so on_response must check the status before the pieces are appended to
    // earlier ones.
    range_header = fmt::format("Range: bytes={}-", *range_from);
    headers.reset(curl.slist_append(nullptr, range_header.c_str()));
    // libcurl does not copy the list, so headers must stay alive until easy_perform returns.
    curl.easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
  }

  Transfer transfer;
  transfer.limits = &limits;
  transfer.handlers = &handlers;
  transfer.start = Clock::now();
  curl.easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, header_callback);
  curl.easy_setopt(easy.get(), CURLOPT_HEADERDATA, &transfer);
  curl.easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, write_callback);
  curl.easy_setopt(easy.get(), CURLOPT_WRITEDATA, &transfer);
  curl.easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, tick_callback);
  curl.easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &transfer);
  // libcurl skips the tick callback unless progress is on, and without it none of the limits in
  // GetLimits would apply.
  curl.easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);

  const CURLcode rc = curl.easy_perform(easy.get());
  GetOutcome outcome;
  outcome.responded = transfer.responded;
  // The flags come before rc, because a transfer ended by a callback also returns an error code
  // and would otherwise count as Failed.
  if (transfer.header_timeout) {
    outcome.end = GetOutcome::End::HeaderTimeout;
  } else if (transfer.stalled) {
    outcome.end = GetOutcome::End::Stalled;
  } else if (transfer.too_slow) {
    outcome.end = GetOutcome::End::TooSlow;
  } else if (transfer.stopped) {
    outcome.end = GetOutcome::End::Stopped;
  } else if (rc == CURLE_OK) {
    outcome.end = GetOutcome::End::Complete;
  } else if (rc == CURLE_PARTIAL_FILE && transfer.responded) {
    outcome.end = GetOutcome::End::Truncated;
    outcome.error = client_error(curl, rc, error_buffer);
  } else {
    outcome.end = GetOutcome::End::Failed;
    outcome.error = client_error(curl, rc, error_buffer);
  }
  return outcome;
}

}  // namespace net
