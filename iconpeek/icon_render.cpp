/*
 * Draws a GIO icon as a square PNG in memory, with no display needed. `render_png` opens the
 * desktop's icon theme by name, loads the icon from it as a pixbuf, fits that onto a transparent
 * bitmap and encodes the result. Each step returns an owning pointer or nothing, and the first
 * empty one ends the work with no PNG.
 */
#include "iconpeek/icon_render.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace iconpeek {
namespace {

// Lets `unique_ptr` drop one GObject reference, so `Owned` must be given a reference the caller
// holds, never a borrowed one.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, GObjectUnref>;

constexpr const char* kFallbackTheme = "Adwaita";

// The desktop's icon theme when its setting is installed, else Adwaita.
std::string desktop_theme_name() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return kFallbackTheme;
  // GSettings aborts the process when asked for a schema or key that is not installed, so both are
  // looked up before the setting is read.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (schema == nullptr) return kFallbackTheme;
  std::string name = kFallbackTheme;
  if (g_settings_schema_has_key(schema, "icon-theme")) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    gchar* value = g_settings_get_string(settings, "icon-theme");
    // Copies the text, which is freed on the next line; an empty setting keeps the fallback.
    if (value != nullptr && *value != '\0') name = value;
    g_free(value);
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return name;
}

// A theme object that needs no display: the theme is named, not read from a screen.
Owned<GtkIconTheme> open_theme() {
  Owned<GtkIconTheme> theme(gtk_icon_theme_new());
  gtk_icon_theme_set_custom_theme(theme.get(), desktop_theme_name().c_str());
  return theme;
}

Owned<GdkPixbuf> load_icon(GtkIconTheme* theme, GIcon* icon, int load_size) {
  const GtkIconLookupFlags flags = GTK_ICON_LOOKUP_FORCE_SIZE;
  Owned<GtkIconInfo> info(gtk_icon_theme_lookup_by_gicon(theme, icon, load_size, flags));
  // When the theme has nothing for the icon, a generic file icon is tried; null comes back only if
  // that is missing too or loading fails.
  if (!info) {
    GIcon* generic = g_themed_icon_new("application-x-generic");
    info.reset(gtk_icon_theme_lookup_by_gicon(theme, generic, load_size, flags));
    g_object_unref(generic);
  }
  if (!info) return nullptr;
  return Owned<GdkPixbuf>(gtk_icon_info_load_icon(info.get(), nullptr));
}

// `source` scaled to fit a `size` square at the origin, centred, on a clear edge × edge bitmap.
Owned<GdkPixbuf> draw_square(GdkPixbuf* source, double size, int edge) {
  Owned<GdkPixbuf> bitmap(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, edge, edge));
  if (!bitmap) return nullptr;
  // A new pixbuf's memory is uninitialised; zero makes each pixel fully transparent.
  gdk_pixbuf_fill(bitmap.get(), 0);
  const int width = gdk_pixbuf_get_width(source);
  const int height = gdk_pixbuf_get_height(source);
  // Also keeps the division below from being by zero.
  if (width < 1 || height < 1) return bitmap;
  // The longer side decides the scale. A 64×32 source with size 32 gets scale 0.5 and becomes
  // 32×16, with offsets 0 and 8, so it covers x 0 to 32 and y 8 to 24.
  const double scale = size / std::max(width, height);
  const double offset_x = (size - width * scale) / 2;
  const double offset_y = (size - height * scale) / 2;
  // Rounding outwards keeps partly covered edge pixels, and clamping keeps the rectangle inside
  // the bitmap, as compositing requires.
  const int x0 = std::clamp(static_cast<int>(std::floor(offset_x)), 0, edge);
  const int y0 = std::clamp(static_cast<int>(std::floor(offset_y)), 0, edge);
  const int x1 = std::clamp(static_cast<int>(std::ceil(offset_x + width * scale)), 0, edge);
  const int y1 = std::clamp(static_cast<int>(std::ceil(offset_y + height * scale)), 0, edge);
  if (x1 > x0 && y1 > y0) {
    gdk_pixbuf_composite(source, bitmap.get(), x0, y0, x1 - x0, y1 - y0, offset_x, offset_y, scale, scale,
                         GDK_INTERP_BILINEAR, 255);
  }
  return bitmap;
}

std::optional<std::string> encode_png(GdkPixbuf* bitmap) {
  gchar* buffer = nullptr;
  gsize length = 0;
  if (!gdk_pixbuf_save_to_buffer(bitmap, &buffer, &length, "png", nullptr, nullptr)) return std::nullopt;
  // The length is passed because PNG data contains zero bytes.
  std::string png(buffer, length);
  g_free(buffer);
  return png;
}

}  // namespace

std::optional<std::string> render_png(GIcon* icon, double size, int edge) {
  const Owned<GtkIconTheme> theme = open_theme();
  // Rounded up so a fractional size is not loaded too small: 22.5 loads at 23 and `draw_square`
  // shrinks it.
  const Owned<GdkPixbuf> source = load_icon(theme.get(), icon, static_cast<int>(std::ceil(size)));
  if (!source) return std::nullopt;
  const Owned<GdkPixbuf> bitmap = draw_square(source.get(), size, edge);
  if (!bitmap) return std::nullopt;
  return encode_png(bitmap.get());
}

}  // namespace iconpeek
