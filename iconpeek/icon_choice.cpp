#include "iconpeek/icon_choice.h"

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>

#include <string_view>

namespace iconpeek {
namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The application's icon named by a .desktop file, when it is one.
GIcon* desktop_entry_icon(const std::string& path) {
  if (!ends_with(path, ".desktop")) return nullptr;
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
  if (info == nullptr) return nullptr;
  GIcon* icon = g_app_info_get_icon(G_APP_INFO(info));
  if (icon != nullptr) g_object_ref(icon);
  g_object_unref(info);
  return icon;
}

// True for the root of a mounted file system: its parent lies on another device, or is itself.
bool is_mount_root(const std::string& path) {
  struct stat self {};
  struct stat parent {};
  if (::stat(path.c_str(), &self) != 0 || ::stat((path + "/..").c_str(), &parent) != 0) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool is_removable_place(std::string_view path) {
  return path.starts_with("/media/") || path.starts_with("/run/media/");
}

GIcon* drive_icon(const std::string& path) {
  const char* names[] = {is_removable_place(path) ? "drive-removable-media" : "drive-harddisk", "drive-harddisk",
                         "folder", nullptr};
  return g_themed_icon_new_from_names(const_cast<char**>(names), -1);
}

// The icon GIO gives a file it can read (special folders, content types); null when it cannot.
GIcon* file_info_icon(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON "," G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (info == nullptr) return nullptr;
  GIcon* icon = nullptr;
  if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY && is_mount_root(path)) {
    icon = drive_icon(path);
  } else if (GIcon* given = g_file_info_get_icon(info)) {
    icon = G_ICON(g_object_ref(given));
  }
  g_object_unref(info);
  return icon;
}

// The icon of the content type that the name alone suggests.
GIcon* name_guess_icon(const std::string& path) {
  gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
  GIcon* icon = g_content_type_get_icon(type);
  g_free(type);
  return icon;
}

}  // namespace

GIcon* icon_for_path(const std::string& path) {
  if (GIcon* icon = desktop_entry_icon(path)) return icon;
  if (GIcon* icon = file_info_icon(path)) return icon;
  return name_guess_icon(path);
}

}  // namespace iconpeek
