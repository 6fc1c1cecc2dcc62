// HTTPS in front of a test HttpServer: accepts TLS on 127.0.0.1 with a certificate made for the
// test, and relays each connection's bytes to the plain server and back (tests only).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport {

// A self-signed certificate for the names of `alt_names` (openssl's subjectAltName form), made
// with the openssl tool.
struct TestCertificate {
  std::filesystem::path cert;  // PEM; also the trust anchor a client is given
  std::filesystem::path key;   // PEM
};
TestCertificate make_test_certificate(const std::filesystem::path& folder, const std::string& name,
                                      const std::string& alt_names = "IP:127.0.0.1,DNS:localhost");

class TlsFront {
 public:
  TlsFront(const TestCertificate& certificate, std::uint16_t backend_port);
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  // "https://{host}:{port}".
  std::string base_url(const std::string& host = "127.0.0.1") const;

 private:
  void serve();
  void relay(int client_fd);

  void* context_ = nullptr;  // SSL_CTX
  std::uint16_t backend_port_ = 0;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace testsupport
