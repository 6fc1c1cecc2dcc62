/*
 * Converts between file paths and local-file URLs. `asset_path_from_uri` checks scheme and host,
 * drops query and fragment, then decodes and requires an absolute path; `asset_uri_for_path` goes
 * the other way and escapes the slashes too. Failures come back as error text.
 */
#include "shell_core/asset_url.h"

#include <fmt/format.h>

#include "shell_core/schemes.h"

namespace shell_core {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_unreserved(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

error::Result<std::string, std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // The bounds tests turn a cut-off escape such as "%2" at the end of the text into -1, the
      // same as a bad digit.
      const int hi = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
      const int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) return error::err(std::string("bad escape"));
      c = static_cast<char>(hi * 16 + lo);
      // Together with the loop's own step this passes the whole escape, so decoded text is not
      // decoded twice: "%2541" gives "%41". For "%2F" the value is 2 * 16 + 15 = 47, a slash.
      i += 2;
    }
    // Catches a raw NUL as well as "%00"; either would end the path early in system calls that
    // take C strings.
    if (c == '\0') return error::err(std::string("bad escape"));
    out.push_back(c);
  }
  return out;
}

error::Result<std::filesystem::path, std::string> asset_path_from_uri(std::string_view uri) {
  const std::string prefix = fmt::format("{}://", kAssetScheme);
  if (uri.substr(0, prefix.size()) != prefix) return error::err(std::string("not a local-file URL"));
  std::string_view rest = uri.substr(prefix.size());
  const auto slash = rest.find('/');
  // Without a slash this is the whole rest, so a wrong host is reported before a missing path.
  const std::string_view host = rest.substr(0, slash);
  if (host != kHost) return error::err(fmt::format("bad host {}", host));
  if (slash == std::string_view::npos) return error::err(std::string("path must be absolute"));
  std::string_view path = rest.substr(slash);
  // Cut before decoding, so that an escaped "%3F" or "%23" stays part of the file name.
  const auto cut = path.find_first_of("?#");
  if (cut != std::string_view::npos) path = path.substr(0, cut);
  auto decoded = percent_decode(path);
  if (!decoded) return error::err(std::move(decoded).error());
  std::string file = std::move(decoded).value();
  // The page encodes the whole absolute path after the host's slash.
  if (file.size() >= 2 && file[0] == '/' && file[1] == '/') file.erase(0, 1);
  // The size test rejects a bare "/", which names no file.
  if (file.size() < 2 || file[0] != '/') return error::err(std::string("path must be absolute"));
  return std::filesystem::path(file);
}

std::string asset_uri_for_path(const std::filesystem::path& path) {
  std::string out = fmt::format("{}://{}/", kAssetScheme, kHost);
  // Unsigned bytes keep values above 127 positive, so each gives two hex digits. "/a b" ends up as
  // "%2Fa%20b" after the host's slash.
  for (unsigned char c : path.native()) {
    if (is_unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

}  // namespace shell_core
