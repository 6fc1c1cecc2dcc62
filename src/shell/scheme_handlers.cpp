/*
 * Answers the webview's requests for the application's two URL schemes: bundled assets from memory
 * and local files from disk. Each handler checks the request, builds a Reply and passes it to
 * `finish`, which turns it into a WebKit response. Local files go through the file system service
 * and honour byte ranges, so media can seek: ranges that reach the end of the file are streamed,
 * while ranges that stop earlier are read into memory. Both handlers get the ShellState as user
 * data, so it has to outlive the web context.
 */
#include "shell/scheme_handlers.h"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>
#include <sys/types.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/file_ops.h"
#include "platform/regular_file.h"
#include "shell/gobject_ptr.h"
#include "shell_core/asset_url.h"
#include "shell_core/byte_range.h"
#include "shell_core/content_type.h"
#include "shell_core/schemes.h"

namespace shell {
namespace {

// Bounded ranges are read into memory, at most this much per request.
constexpr std::uint64_t kMaxRangeChunk = 16 * 1024 * 1024;

// A response being put together. `length` has to match what `body` will deliver; a null body means
// an empty response.
struct Reply {
  int status = 200;
  const char* reason = "OK";
  std::string content_type = "text/plain";
  GObjectPtr<GInputStream> body;
  gint64 length = 0;
  std::vector<std::pair<std::string, std::string>> headers;
};

void finish(WebKitURISchemeRequest* request, Reply reply) {
  // Error replies carry no stream, but WebKit needs one, so they get an empty stream of length 0.
  if (!reply.body) {
    reply.body.reset(g_memory_input_stream_new());
    reply.length = 0;
  }
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(reply.body.get(), reply.length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), reply.reason);
  webkit_uri_scheme_response_set_content_type(response.get(), reply.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The response takes over the headers, so this is the last use of them and they are not freed
  // here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

Reply status_reply(int status, const char* reason) {
  Reply reply;
  reply.status = status;
  reply.reason = reason;
  return reply;
}

Reply bytes_reply(std::string bytes, std::string content_type) {
  Reply reply;
  // The size is read before `bytes` is moved from on the next line.
  reply.length = static_cast<gint64>(bytes.size());
  // The stream reads from this string without a copy and after this function has returned, so it
  // lives on the heap until GLib frees the bytes.
  auto* heap = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
  reply.body.reset(g_memory_input_stream_new_from_bytes(data));
  // The stream holds its own reference to the bytes, so dropping this one does not end them.
  g_bytes_unref(data);
  reply.content_type = std::move(content_type);
  return reply;
}

// A missing method counts as GET. The comparison is case-sensitive, as HTTP methods are.
bool is_read_method(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  return method == nullptr || g_str_equal(method, "GET") || g_str_equal(method, "HEAD");
}

void serve_app(WebKitURISchemeRequest* request, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string expected = fmt::format("{}://{}/", shell_core::kAppScheme, shell_core::kHost);
  // The scheme alone is not enough: an address with the right scheme but another host is answered
  // with 404.
  if (uri.rfind(expected, 0) != 0) return finish(request, status_reply(404, "Not Found"));
  if (!is_read_method(request)) return finish(request, status_reply(405, "Method Not Allowed"));
  auto asset = state.context.assets.get(webkit_uri_scheme_request_get_path(request));
  if (!asset) return finish(request, status_reply(404, "Not Found"));
  Reply reply = bytes_reply(std::move(asset->bytes), asset->mime_type);
  // The policy travels with each asset that is served, so a document has it in force from its
  // first byte. The error replies above go out without it.
  reply.headers.emplace_back("Content-Security-Policy", state.context.security.csp_header);
  finish(request, std::move(reply));
}

// The whole file from `offset` on, streamed from its descriptor.
Reply stream_reply(platform::RegularFile file, std::uint64_t offset) {
  Reply reply;
  // The descriptor's own position decides where the stream begins. At offset 0 no seek is made, so
  // the descriptor has to arrive at its start.
  if (offset > 0 && ::lseek(file.descriptor(), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return status_reply(500, "Internal Server Error");
  }
  // `offset` must not exceed the size, or the unsigned subtraction would wrap. A file of 1000
  // bytes from offset 400 gives 600. The size is read before the descriptor is released to the
  // stream.
  reply.length = static_cast<gint64>(file.size() - offset);
  // GIO reads the descriptor itself: these reads are not the seam's.
  reply.body.reset(g_unix_input_stream_new(file.release().release(), TRUE));
  return reply;
}

void serve_local_file(WebKitURISchemeRequest* request, gpointer data) {
  auto& state = *static_cast<ShellState*>(data);
  // The setting is checked before anything else, so with the protocol switched off the answer
  // tells nothing about a path.
  if (!state.context.security.asset_protocol) return finish(request, status_reply(403, "Forbidden"));
  if (!is_read_method(request)) return finish(request, status_reply(405, "Method Not Allowed"));
  auto path = shell_core::asset_path_from_uri(webkit_uri_scheme_request_get_uri(request));
  if (!path) return finish(request, status_reply(400, "Bad Request"));
  auto file = state.services.files->open_regular(path.value());
  if (!file) {
    // Just a missing file becomes 404; other refusals, such as something that is not a regular
    // file, become 403.
    const bool missing = platform::refusal_kind(file.error()) == platform::FileRefusalKind::NotFound;
    return finish(request, missing ? status_reply(404, "Not Found") : status_reply(403, "Forbidden"));
  }
  // The size comes from the opened file and is used for the range, the length and the headers
  // alike, so they agree with each other.
  const std::uint64_t size = file->size();
  const std::string content_type = shell_core::content_type_for(path.value());

  // Stays empty without a Range header. The view points into the request's headers, which outlive
  // its use below.
  std::optional<std::string_view> range_header;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* range = soup_message_headers_get_one(headers, "Range")) range_header = range;
  }
  const auto range = shell_core::answer_range(range_header, size, kMaxRangeChunk);
  Reply reply;
  switch (range.kind) {
    case shell_core::RangeKind::Unsatisfiable:
      reply = status_reply(416, "Range Not Satisfiable");
      reply.headers.emplace_back("Content-Range", fmt::format("bytes */{}", size));
      break;
    case shell_core::RangeKind::Whole: reply = stream_reply(std::move(file).value(), 0); break;
    case shell_core::RangeKind::Partial:
      // `last` is inclusive. For 1000 bytes, the range 400 to 999 gives 999 + 1 == 1000 and is
      // streamed; 0 to 99 stops earlier and is read as 100 bytes. Streaming would run on to the
      // end of the file, so it fits just the first case.
      if (range.range.last + 1 == size) {
        reply = stream_reply(std::move(file).value(), range.range.first);
      } else {
        auto bytes = file->read_text_at(range.range.first, range.range.length());
        // A short read, for instance when the file shrank after it was opened, must not go out
        // under a length and range it does not fill.
        if (!bytes || bytes->size() != range.range.length())
          return finish(request, status_reply(500, "Internal Server Error"));
        reply = bytes_reply(std::move(bytes).value(), content_type);
      }
      // `stream_reply` returns 500 when its seek fails; that status must not be overwritten with
      // 206.
      if (reply.status == 200) {
        reply.status = 206;
        reply.reason = "Partial Content";
        reply.headers.emplace_back("Content-Range", shell_core::content_range(range.range, size));
      }
      break;
  }
  // Error replies keep the default text/plain, since their body is not the file.
  if (reply.status < 400) reply.content_type = content_type;
  reply.headers.emplace_back("Accept-Ranges", "bytes");
  finish(request, std::move(reply));
}

}  // namespace

void register_schemes(WebKitWebContext* context, ShellState& state) {
  const std::string app(shell_core::kAppScheme);
  const std::string asset(shell_core::kAssetScheme);
  // The null last argument means that WebKit does not free `state`.
  webkit_web_context_register_uri_scheme(context, app.c_str(), &serve_app, &state, nullptr);
  webkit_web_context_register_uri_scheme(context, asset.c_str(), &serve_local_file, &state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure keeps content from these schemes from being treated as mixed content; CORS-enabled lets
  // pages make cross-origin requests to them, which matters because the page and the local files
  // use different schemes.
  for (const auto& scheme : {app, asset}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

}  // namespace shell
