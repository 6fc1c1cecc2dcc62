/*
 * Answers HTTP requests over raw loopback sockets, so a test can script exact replies, including
 * ones that stop short or never end. The constructor binds and listens, then starts a thread that
 * takes one connection at a time: it reads the request head, records it, asks the handler and
 * writes the answer. The handler therefore runs on that thread, not on the test's. The record is
 * shared with the test under a mutex, and an atomic flag ends the accept loop and the long sends.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

#include <fmt/format.h>

namespace testsupport {

namespace {

// `send` may take only part of the data, so the loop drops what was taken and goes on.
// MSG_NOSIGNAL turns a client that has gone away into a false return; otherwise SIGPIPE could end
// the test process.
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int bound_loopback_socket(std::uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays zero, which lets the kernel pick a free one; `getsockname` then reads back
  // which it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

HttpResponse reply(int status, std::string reason, std::string body) {
  HttpResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.body = std::move(body);
  return response;
}

HttpResponse serve_bytes(const std::string& content, const HttpRequest& request) {
  HttpResponse response;
  if (!request.range) {
    response.body = content;
    return response;
  }
  std::uint64_t from = 0;
  if (std::sscanf(request.range->c_str(), "bytes=%lu-", &from) != 1) {
    response.body = content;
    return response;
  }
  if (from >= content.size()) {
    response.status = 416;
    response.reason = "Range Not Satisfiable";
    response.headers.emplace_back("Content-Range", fmt::format("bytes */{}", content.size()));
    return response;
  }
  response.status = 206;
  response.reason = "Partial Content";
  response.headers.emplace_back("Content-Range",
                                fmt::format("bytes {}-{}/{}", from, content.size() - 1, content.size()));
  response.body = content.substr(from);
  return response;
}

HttpServer::HttpServer(Handler handler) : handler_(std::move(handler)) {
  listen_fd_ = bound_loopback_socket(&port_);
  ::listen(listen_fd_, 16);
  // Started last, when the socket listens and the port is known. A client may connect at once,
  // since the backlog holds it until the thread accepts.
  thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer() {
  // The flag is set before the shutdown wakes `accept4`, so the loop sees it and returns. The
  // descriptor is closed only after the join, because the thread uses it until then.
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  thread_.join();
  ::close(listen_fd_);
}

std::string HttpServer::base_url(const std::string& host) const { return fmt::format("http://{}:{}", host, port_); }

std::vector<HttpRequest> HttpServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpServer::serve() {
  while (!stopping_) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    answer(fd);
    ::close(fd);
  }
}

void HttpServer::answer(int fd) {
  std::string head;
  char buffer[4096];
  // The head may arrive in several pieces, so reading goes on until its blank line. A client that
  // closes earlier is neither recorded nor answered.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  HttpRequest request;
  const auto first_end = head.find("\r\n");
  const std::string first = head.substr(0, first_end);
  const auto sp1 = first.find(' ');
  const auto sp2 = first.find(' ', sp1 + 1);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the two characters from 4.
  request.method = first.substr(0, sp1);
  request.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t pos = first_end + 2;
  while (pos < head.size()) {
    const auto end = head.find("\r\n", pos);
    if (end == std::string::npos || end == pos) break;
    const std::string line = head.substr(pos, end - pos);
    const auto colon = line.find(':');
    if (colon != std::string::npos && lower(line.substr(0, colon)) == "range") {
      request.range = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    pos = end + 2;
  }
  {
    // Recorded before the handler runs, so a client holding its answer finds the request in the
    // list. The lock is released first, which lets the handler call `requests()`.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }

  const HttpResponse response = handler_(request);
  std::string out = fmt::format("HTTP/1.1 {} {}\r\nConnection: close\r\n", response.status, response.reason);
  for (const auto& [name, value] : response.headers) out += fmt::format("{}: {}\r\n", name, value);
  if (response.content_length) {
    // The length counts the whole body even when `cut_after` shortens it, so the client can tell
    // that bytes are lacking.
    out += fmt::format("Content-Length: {}\r\n", response.body.size() + response.announce_extra);
  }
  out += "\r\n";
  if (!send_all(fd, out) || request.method == "HEAD") return;
  std::string_view body = response.body;
  if (response.cut_after) body = body.substr(0, std::min(body.size(), *response.cut_after));
  if (response.drip) {
    // The flag is checked before each byte, so the destructor need not wait for the whole body to
    // drip out.
    for (std::size_t i = 0; i < body.size() && !stopping_; ++i) {
      if (!send_all(fd, body.substr(i, 1))) return;
      std::this_thread::sleep_for(*response.drip);
    }
  } else if (!send_all(fd, body)) {
    return;
  }
  if (response.endless) {
    const std::string filler(1 << 16, 'x');
    while (!stopping_ && send_all(fd, filler)) {
    }
  }
  ::shutdown(fd, SHUT_WR);
}

std::string closed_base_url() {
  std::uint16_t port = 0;
  const int fd = bound_loopback_socket(&port);  // bound, never listening: connections are refused
  ::close(fd);
  return fmt::format("http://127.0.0.1:{}", port);
}

}  // namespace testsupport
