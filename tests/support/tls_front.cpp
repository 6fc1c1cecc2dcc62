/*
 * Terminates TLS for a plain test server on a thread of its own. The constructor loads the
 * certificate, listens on a loopback port and starts that thread, which takes connections one at a
 * time and copies bytes both ways until the backend closes or the front is being stopped. The
 * destructor wakes the blocked accept and joins the thread before it releases the socket and
 * context that the thread uses.
 */
#include "support/tls_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "support/child.h"
#include "support/http_server.h"

namespace testsupport {
namespace {

SSL_CTX* ctx_of(void* p) { return static_cast<SSL_CTX*>(p); }

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// send may take part of a block, so the rest is sent until nothing is left. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a SIGPIPE.
bool relay_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TestCertificate make_test_certificate(const std::filesystem::path& folder, const std::string& name,
                                      const std::string& alt_names) {
  TestCertificate made{folder / (name + ".crt"), folder / (name + ".key")};
  const auto run = run_child(
      {"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-days", "2", "-subj", "/CN=sorvanta test", "-addext", "subjectAltName=" + alt_names, "-keyout",
       made.key.string(), "-out", made.cert.string()},
      "");
  if (run.exit_status != 0) throw std::runtime_error("openssl req failed: " + run.err);
  return made;
}

TlsFront::TlsFront(const TestCertificate& certificate, std::uint16_t backend_port) : backend_port_(backend_port) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr || SSL_CTX_use_certificate_chain_file(ctx, certificate.cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, certificate.key.c_str(), SSL_FILETYPE_PEM) != 1) {
    // A throwing constructor gets no destructor call, so the context is freed here; the socket and
    // thread do not exist yet.
    if (ctx) SSL_CTX_free(ctx);
    throw std::runtime_error("cannot load the test certificate");
  }
  context_ = ctx;
  listen_fd_ = bound_loopback_socket(&port_);
  ::listen(listen_fd_, 16);
  thread_ = std::thread([this] { serve(); });
}

TlsFront::~TlsFront() {
  // The flag goes first, so that the thread finds it set when the shutdown makes accept4 fail.
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  thread_.join();
  ::close(listen_fd_);
  SSL_CTX_free(ctx_of(context_));
}

std::string TlsFront::base_url(const std::string& host) const { return fmt::format("https://{}:{}", host, port_); }

void TlsFront::serve() {
  while (!stopping_) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    relay(fd);
    ::close(fd);
  }
}

// One connection: TLS from the client, plain bytes to the backend, until the backend closes.
void TlsFront::relay(int client_fd) {
  SSL* ssl = SSL_new(ctx_of(context_));
  SSL_set_fd(ssl, client_fd);
  const int backend = SSL_accept(ssl) == 1 ? connect_to(backend_port_) : -1;
  char buffer[16384];
  bool client_open = true;
  while (backend >= 0 && !stopping_) {
    pollfd fds[2] = {{backend, POLLIN, 0}, {client_fd, POLLIN, 0}};
    // Bytes OpenSSL has already decrypted do not make the socket readable, so poll could wait for
    // data that is in hand.
    const bool pending = client_open && SSL_pending(ssl) > 0;
    // Once the client has ended, the count of 1 leaves out its socket, which would report ready at
    // once. The 200 ms limit lets the loop recheck the stop flag.
    if (!pending && ::poll(fds, client_open ? 2 : 1, 200) <= 0) continue;
    if (client_open && (pending || fds[1].revents != 0)) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n > 0) {
        relay_all(backend, buffer, static_cast<std::size_t>(n));
      } else {
        // Half-closing the backend marks the end of the request while its answer can still be
        // read.
        client_open = false;
        ::shutdown(backend, SHUT_WR);
      }
    }
    if (fds[0].revents != 0) {
      const ssize_t n = ::recv(backend, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      if (SSL_write(ssl, buffer, static_cast<int>(n)) <= 0) break;
    }
  }
  if (backend >= 0) {
    SSL_shutdown(ssl);
    ::close(backend);
  }
  SSL_free(ssl);
  ERR_clear_error();
}

}  // namespace testsupport
