/*
 * Sorts documents into kinds by file name alone, without opening them. Both lookups take the
 * extension from ext_lower and compare it exactly with fixed lists.
 */
#include "doc_types/document_kind.h"

#include <algorithm>

#include "common/text.h"

namespace doc_types {
namespace {

struct KindOf {
  std::string_view ext;
  DocumentKind kind;
};

// Extensions must be lower case and without the dot, as ext_lower returns them, or an entry would
// never match.
constexpr KindOf kOfficeKinds[] = {
    {"pdf", DocumentKind::Pdf},          {"ofd", DocumentKind::Ofd},           {"xps", DocumentKind::Xps},
    {"doc", DocumentKind::Word},         {"docx", DocumentKind::Word},         {"odt", DocumentKind::Word},
    {"wps", DocumentKind::Word},         {"xls", DocumentKind::Spreadsheet},   {"xlsx", DocumentKind::Spreadsheet},
    {"ods", DocumentKind::Spreadsheet},  {"csv", DocumentKind::Spreadsheet},   {"et", DocumentKind::Spreadsheet},
    {"ppt", DocumentKind::Presentation}, {"pptx", DocumentKind::Presentation}, {"odp", DocumentKind::Presentation},
    {"dps", DocumentKind::Presentation},
};

constexpr std::string_view kZipDocumentExtensions[] = {"docx", "xlsx", "pptx", "odt", "ods", "odp", "ofd", "xps"};

}  // namespace

std::string ext_lower(const std::filesystem::path& path) {
  const std::string name = common::path_text(path.filename());
  const auto dot = name.rfind('.');
  // A dot in first place marks a hidden file and not an extension: ".profile" gives nothing,
  // "a.tar.GZ" gives "gz".
  if (dot == std::string::npos || dot == 0) return {};
  return common::to_lower(std::string_view(name).substr(dot + 1));
}

DocumentKind document_kind(const std::filesystem::path& path) {
  const std::string ext = ext_lower(path);
  // This table is searched before the plain text list, so csv is a Spreadsheet whatever that list
  // holds.
  for (const auto& entry : kOfficeKinds) {
    if (entry.ext == ext) return entry.kind;
  }
  const bool plain = std::find(PLAIN_TEXT_EXTENSIONS.begin(), PLAIN_TEXT_EXTENSIONS.end(), ext) !=
                     PLAIN_TEXT_EXTENSIONS.end();
  return plain ? DocumentKind::PlainText : DocumentKind::Unsupported;
}

// Covers the formats that are ZIP packages; the older doc, xls and ppt are left out although they
// share a kind with docx, xlsx and pptx.
bool is_zip_document(const std::filesystem::path& path) {
  const std::string ext = ext_lower(path);
  return std::find(std::begin(kZipDocumentExtensions), std::end(kZipDocumentExtensions), ext) !=
         std::end(kZipDocumentExtensions);
}

}  // namespace doc_types
