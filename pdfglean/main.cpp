// pdfglean: prints the text of a PDF's first pages.
//   pdfglean <path> [maxPages]
// Exit 0 (also with no text), 1 without a path, 2 when the document cannot be opened or is locked.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pdfglean/page_limit.h"
#include "pdfglean/page_text.h"
#include "platform/private_stdout.h"

namespace {

constexpr std::string_view kUsage = "usage: pdfglean <path> [maxPages]\n";

// Only a regular file (links followed) can be a document; a FIFO or a device would block the read.
bool is_regular_file(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// poppler reports damaged objects through this; the helper stays silent.
void drop_poppler_message(const std::string&, void*) {}

// The trimmed, non-empty texts of the first `limit` pages, joined by one line break.
std::string gather_text(const poppler::document& doc, std::int64_t limit) {
  std::string out;
  const std::int64_t pages = doc.pages();
  const std::int64_t count = limit < pages ? limit : pages;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::unique_ptr<poppler::page> page(doc.create_page(static_cast<int>(i)));
    if (!page) continue;
    const poppler::byte_array bytes =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    const std::string_view text = pdfglean::trim_page_text(std::string_view(bytes.data(), bytes.size()));
    if (text.empty()) continue;
    if (!out.empty()) out += '\n';
    out += text;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 1;
  }
  platform::PrivateStdout stdout_guard;
  poppler::set_debug_error_function(drop_poppler_message, nullptr);
  const std::optional<std::string_view> limit_text = argc > 2 ? std::optional<std::string_view>(argv[2]) : std::nullopt;
  const std::int64_t limit = pdfglean::parse_page_limit(limit_text);

  if (!is_regular_file(argv[1])) return 2;
  const std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(argv[1]));
  if (!doc || doc->is_locked()) return 2;
  const std::string out = gather_text(*doc, limit);
  if (out.empty()) return 0;
  return stdout_guard.write_all(out) ? 0 : 3;
}
