/*
 * Three tests pick files for indexing, each joining an inclusive size limit, the shared folder
 * exclusion and a check of the file's kind.
 */
#include "vector_index/index_eligibility.h"

#include <algorithm>

#include "doc_types/document_kind.h"

namespace vector_index {

bool has_excluded_component(const std::filesystem::path& path) {
  for (const auto& part : path) {
    const std::string& name = part.native();
    // Whole components are compared, so "/srv/build/a.txt" is excluded and "/srv/builds/a.txt" is
    // not. Folders above the indexed one and the file's own name count too.
    if (std::find(INDEX_EXCLUDED_DIRS.begin(), INDEX_EXCLUDED_DIRS.end(), name) != INDEX_EXCLUDED_DIRS.end()) {
      return true;
    }
  }
  return false;
}

bool should_index_file(const std::filesystem::path& path, std::uint64_t size) {
  // Exactly 524288 bytes still passes.
  if (size > kMaxTextFileBytes || has_excluded_component(path)) return false;
  const auto ext = doc_types::ext_lower(path);
  return std::find(doc_types::PLAIN_TEXT_EXTENSIONS.begin(), doc_types::PLAIN_TEXT_EXTENSIONS.end(), ext) !=
         doc_types::PLAIN_TEXT_EXTENSIONS.end();
}

bool should_index_pdf(const std::filesystem::path& path, std::uint64_t size) {
  return size <= kMaxPdfBytes && !has_excluded_component(path) && doc_types::ext_lower(path) == "pdf";
}

bool should_index_office(const std::filesystem::path& path, std::uint64_t size) {
  return size <= kMaxOfficeBytes && !has_excluded_component(path) && doc_types::is_zip_document(path);
}

}  // namespace vector_index
