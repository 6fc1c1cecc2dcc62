/*
 * Collects the PDF's objects in a list, then writes them in that order and notes where each one
 * starts. Those offsets become the cross-reference table, and the table's own offset goes at the
 * end. References are worked out from list positions, so adding or moving an object means changing
 * the numbers too.
 */
#include "support/pdf_maker.h"

#include <fmt/format.h>

#include "support/temp_home.h"

namespace testsupport {
namespace {

std::string page_content(const PdfPage& lines) {
  std::string stream = "BT /F1 12 Tf 72 720 Td 14 TL\n";
  for (const auto& line : lines) stream += fmt::format("({}) Tj T*\n", line);
  stream += "ET\n";
  return stream;
}

}  // namespace

std::string make_pdf(const std::vector<PdfPage>& pages) {
  // Objects: 1 catalog, 2 page tree, 3 font, then per page its page object and its content.
  std::vector<std::string> objects;
  std::string kids;
  // Two pages give "4 0 R 6 0 R ", with their contents in objects 5 and 7.
  for (std::size_t i = 0; i < pages.size(); ++i) kids += fmt::format("{} 0 R ", 4 + 2 * i);
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()));
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::size_t content_id = 5 + 2 * i;
    // An empty page drops only the reference; its stream object is still added below, which keeps
    // the numbers of later pages right.
    const std::string contents = pages[i].empty() ? "" : fmt::format(" /Contents {} 0 R", content_id);
    objects.push_back(fmt::format(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>{} >>", contents));
    const std::string stream = page_content(pages[i]);
    objects.push_back(fmt::format("<< /Length {} >>\nstream\n{}endstream", stream.size(), stream));
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = pdf.size();
  pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  // Readers seek by entry number, so each entry is exactly 20 bytes: ten digits, the fixed part,
  // and a space before the newline.
  for (const std::size_t offset : offsets) pdf += fmt::format("{:010d} 00000 n \n", offset);
  pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
  return pdf;
}

void write_pdf(const std::filesystem::path& path, const std::vector<PdfPage>& pages) {
  write_file(path, make_pdf(pages));
}

}  // namespace testsupport
