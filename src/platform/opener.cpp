/*
 * Hands a URI to GIO for its default handler; a path is first turned into a file URI and then
 * takes the same route. What GLib allocates is held by `unique_ptr` with a matching deleter, so
 * each return path frees it.
 */
#include "platform/opener.h"

#include <memory>

#include <gio/gio.h>

namespace platform {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// GLib's strings have to go back through `g_free`, not `delete`.
struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};
struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

}  // namespace

std::optional<std::string> open_uri_with_default_application(const std::string& uri) {
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) return std::nullopt;
  // GLib passes ownership of the error to the caller.
  const std::unique_ptr<GError, GErrorFree> failure(raw);
  return std::string(failure ? failure->message : "the default application could not be started");
}

std::optional<std::string> open_with_default_application(const std::filesystem::path& path) {
  const std::unique_ptr<GFile, GObjectUnref> file(g_file_new_for_path(path.c_str()));
  // The URI form escapes characters a path may hold, such as a blank as %20.
  const std::unique_ptr<gchar, GFree> uri(g_file_get_uri(file.get()));
  return open_uri_with_default_application(uri.get());
}

}  // namespace platform
