#include "pdf_meta/qpdf_reader.h"

#include <dlfcn.h>

#include "platform/executable.h"

namespace pdf_meta {

const QpdfModule* qpdf_module() {
  // Never closed.
  static const QpdfModule* const module = []() -> const QpdfModule* {
    const auto dir = platform::resource_dir();
    if (!dir) return nullptr;
    void* library = dlopen((*dir / kQpdfModuleFile).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    return static_cast<const QpdfModule*>(dlsym(library, kQpdfModuleEntry));
  }();
  return module;
}

}  // namespace pdf_meta
