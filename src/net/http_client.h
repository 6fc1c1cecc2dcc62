// HTTP(S) requests through libcurl: a HEAD probe and a streamed GET with resume, time limits
// for the headers and for each piece of the body. TLS certificate checks are always on;
// only http and https are spoken, and a redirect never leaves https for http.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"

namespace net {

// The client's settings, shared by every request it makes.
struct HttpClient {
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds request_timeout{600'000};  // the whole request, body included
  std::string ca_file;  // a PEM bundle trusted instead of the system's; empty: the system's

  // Sets up libcurl once per process; its error text when that fails.
  static error::Result<HttpClient, std::string> create(std::chrono::milliseconds connect_timeout,
                                                       std::chrono::milliseconds request_timeout);
};

// A status code followed by its reason phrase ("200 OK", "416 Range Not Satisfiable").
std::string status_text(long code);

struct HeadOutcome {
  enum class Kind { Response, Failed, TimedOut } kind = Kind::Failed;
  long status = 0;    // for Response
  std::string error;  // for Failed: the client's text
};

// Sends HEAD (redirects followed) and waits at most `limit` for the answer.
HeadOutcome head(const HttpClient& client, const std::string& url, std::chrono::milliseconds limit);

// The final response's status line and the headers a download needs.
struct ResponseHead {
  long status = 0;
  std::optional<std::uint64_t> content_length;
  std::optional<std::string> content_range;
};

struct GetHandlers {
  // Called once the final response's headers are in; false ends the transfer (Stopped).
  std::function<bool(const ResponseHead&)> on_response;
  // Called for each piece of the body; false ends the transfer (Stopped).
  std::function<bool(std::string_view)> on_data;
};

struct GetLimits {
  std::chrono::milliseconds header_wait{30'000};  // from the start until the headers are in
  std::chrono::milliseconds piece_wait{30'000};   // between two pieces of the body
  // Low-speed rule, like libcurl's but counted from the response on: fewer than
  // `low_speed_bytes` per second over a whole `low_speed_window` ends the transfer (TooSlow),
  // so a server that drips a byte now and then cannot hold a download for the whole-request
  // limit. 1 KiB/s over 30 s.
  std::uint64_t low_speed_bytes = 1024;
  std::chrono::milliseconds low_speed_window{30'000};
};

struct GetOutcome {
  enum class End {
    Complete,       // the body ended normally
    Stopped,        // a handler said stop
    HeaderTimeout,  // no response within header_wait
    Stalled,        // no piece within piece_wait
    TooSlow,        // under the low-speed rule's rate for a whole window
    Truncated,      // the connection closed before the announced length
    Failed,         // the client's error (connection, protocol, the whole-request limit...)
  } end = End::Failed;
  bool responded = false;  // on_response was called
  std::string error;       // for Failed and Truncated: the client's text
};

// GET `url`, asking for the bytes from `range_from` on when it is given. Runs on the
// calling thread; handlers are called on it too.
GetOutcome get(const HttpClient& client, const std::string& url, std::optional<std::uint64_t> range_from,
               const GetLimits& limits, const GetHandlers& handlers);

}  // namespace net
