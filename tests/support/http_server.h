// A small HTTP/1.1 server on 127.0.0.1 for download tests: one connection at a time, every
// answer closes its connection, each request is recorded, a handler decides the answer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpRequest {
  std::string method;  // "GET", "HEAD"
  std::string path;
  std::optional<std::string> range;  // the Range header's value
};

struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool content_length = true;  // send Content-Length: body size (plus `announce_extra`)
  std::uint64_t announce_extra = 0;
  // Send only this many body bytes, then close (a transfer cut short).
  std::optional<std::size_t> cut_after;
  // After the body, send filler bytes until the client goes away (a body without end).
  bool endless = false;
  // Send the body one byte at a time, this far apart, until the client goes away.
  std::optional<std::chrono::milliseconds> drip;
};

// A plain answer: status, reason phrase and body.
HttpResponse reply(int status, std::string reason, std::string body);

// `content` served as a file that honours "Range: bytes=N-": 200, 206 with Content-Range,
// or 416 when N is at or past the end.
HttpResponse serve_bytes(const std::string& content, const HttpRequest& request);

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit HttpServer(Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://{host}:{port}".
  std::string base_url(const std::string& host = "127.0.0.1") const;
  std::vector<HttpRequest> requests();

 private:
  void serve();
  void answer(int fd);

  Handler handler_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

// A TCP socket bound to a free port of 127.0.0.1, not yet listening; throws when it cannot be made.
int bound_loopback_socket(std::uint16_t* port);

// A base URL on 127.0.0.1 where nothing listens (connections are refused).
std::string closed_base_url();

}  // namespace testsupport
