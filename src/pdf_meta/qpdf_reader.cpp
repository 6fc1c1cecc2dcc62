/*
 * Opens the separate qpdf module on the first call, even when threads race for it, and keeps the
 * result, a failure's null included, for every later call.
 */
#include "pdf_meta/qpdf_reader.h"

#include "platform/executable.h"
#include "platform/module_entry.h"

namespace pdf_meta {

const QpdfModule* qpdf_module() {
  static const QpdfModule* const module = []() -> const QpdfModule* {
    const auto dir = platform::resource_dir();
    if (!dir) return nullptr;
    const auto entry = platform::open_module_entry(*dir / kQpdfModuleFile, kQpdfModuleEntry);
    return entry ? static_cast<const QpdfModule*>(entry.value()) : nullptr;
  }();
  return module;
}

}  // namespace pdf_meta
