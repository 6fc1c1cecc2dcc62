/*
 * Loads the images found in the icon resource folder and gives them to GTK as one list, for the
 * given window and as the default.
 */
#include "shell/window_icon.h"

#include <string>

namespace shell {
namespace {

// Where cmake/Icons.cmake puts the sizes ("16.png", "32.png"...).
constexpr const char* kIconFolder = SORVANTA_ICON_RESOURCE "/";

}  // namespace

void set_window_icon(GtkWindow* window) {
  char** names = g_resources_enumerate_children(kIconFolder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (names == nullptr) return;
  GList* icons = nullptr;
  for (char** name = names; *name != nullptr; ++name) {
    const std::string path = std::string(kIconFolder) + *name;
    // An image that fails to load is skipped and the others are still used.
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) icons = g_list_append(icons, icon);
  }
  g_strfreev(names);
  gtk_window_set_icon_list(window, icons);
  gtk_window_set_default_icon_list(icons);
  // GTK holds its own references by now, so the list and the references taken while loading are
  // released together.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace shell
