// Small PDF files written byte by byte for the tests: one page per entry, each line of a
// page drawn in Helvetica. An empty page has no content stream.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

using PdfPage = std::vector<std::string>;  // lines of ASCII text; no parentheses or backslashes

// The bytes of a PDF with `pages`.
std::string make_pdf(const std::vector<PdfPage>& pages);

// Writes make_pdf(pages) to `path`.
void write_pdf(const std::filesystem::path& path, const std::vector<PdfPage>& pages);

}  // namespace testsupport
