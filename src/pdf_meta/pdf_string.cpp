/*
 * Decodes PDF text strings by their first bytes: a mark selects UTF-16 or UTF-8, and unmarked
 * bytes are tried as UTF-8 before PDFDocEncoding. That last step needs the qpdf module and falls
 * back to lossy UTF-8 without it.
 */
#include "pdf_meta/pdf_string.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/text.h"
#include "pdf_meta/qpdf_reader.h"

namespace pdf_meta {
namespace {

// Strict UTF-16: an unpaired surrogate gives nothing.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  const auto unit_at = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  std::string out;
  const std::size_t units = bytes.size() / 2;
  for (std::size_t k = 0; k < units; ++k) {
    const std::uint32_t unit = unit_at(2 * k);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (k + 1 >= units) return std::nullopt;
      const std::uint32_t low = unit_at(2 * (k + 1));
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra step of k then skips the low half.
      common::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++k;
    } else {
      common::append_utf8(out, unit);
    }
  }
  return out;
}

bool has_non_ascii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::string decode_pdf_text_string(std::string_view bytes) {
  if (bytes.starts_with("\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), true).value_or("");
  if (bytes.starts_with("\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), false).value_or("");
  if (bytes.starts_with("\xEF\xBB\xBF")) return common::lossy_utf8(bytes.substr(3));
  // C3 A9 is taken as UTF-8 here, while a lone E9 is not valid UTF-8 and goes on to
  // PDFDocEncoding. Pure ASCII goes on too, because PDFDocEncoding gives some control codes, such
  // as 0x18, a printable character.
  if (has_non_ascii(bytes) && common::is_valid_utf8(bytes)) return std::string(bytes);
  const QpdfModule* qpdf = qpdf_module();
  return qpdf != nullptr ? qpdf->pdf_doc_to_utf8(std::string(bytes)) : common::lossy_utf8(bytes);
}

}  // namespace pdf_meta
