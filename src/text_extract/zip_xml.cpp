/*
 * Opens a document as a ZIP archive, chooses the entries that carry text for its kind, and joins
 * their text in natural name order. `select_entries` fixes the order once, then the main loop
 * opens, reads, decodes and walks one entry at a time. Running totals of bytes read and text
 * produced bound the work on large archives.
 */
#include "text_extract/zip_xml.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <zip.h>

#include "common/text.h"
#include "platform/file_ops.h"
#include "platform/regular_file.h"
#include "common/utf8.h"
#include "text_extract/natural_order.h"
#include "text_extract/xml_walk.h"

namespace text_extract {
namespace {

using doc_types::DocumentKind;

// The archive is only read, so closing it discards instead of writing anything back.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// The index is the entry's place in the archive; it is kept because sorting moves the elements and
// the entry is opened by index.
struct Selected {
  zip_uint64_t index;
  std::string name;
};

// Only a regular file is opened, so a FIFO or a device never blocks the reader.
Archive open_archive(const std::filesystem::path& path, platform::FileSystem& files) {
  auto file = files.open_regular(path);
  if (!file) return nullptr;
  int error = 0;
  // libzip reads the descriptor itself: these reads are not the seam's.
  zip_t* archive = zip_fdopen(file.value().descriptor(), 0, &error);
  // Done only on success: after a failed `zip_fdopen` the descriptor still belongs to `file`.
  if (archive != nullptr) file.value().release().release();  // the archive owns it now
  return Archive(archive);
}

std::vector<Selected> select_entries(zip_t* archive, DocumentKind kind) {
  std::vector<Selected> selected;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (name != nullptr && is_text_entry(kind, name)) selected.push_back({static_cast<zip_uint64_t>(i), name});
  }
  // Natural order puts "slide2.xml" before "slide10.xml". The stable sort leaves names that
  // compare equal, such as "slide01.xml" and "slide1.xml", in archive order.
  std::stable_sort(selected.begin(), selected.end(),
                   [](const Selected& a, const Selected& b) { return natural_cmp(a.name, b.name) < 0; });
  return selected;
}

// Up to `limit` bytes of the entry's content; nothing on a read error.
std::optional<std::string> read_entry(zip_file_t* file, std::size_t limit) {
  std::string bytes;
  char chunk[64 * 1024];
  while (bytes.size() < limit) {
    // Never asks for more than is missing. With a limit of 100,000 and full reads, the requests
    // are 65,536 and then 34,464 bytes.
    const auto wanted = std::min(sizeof chunk, limit - bytes.size());
    const zip_int64_t got = zip_fread(file, chunk, wanted);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

// Names must match in case. The ".xml" ending keeps out relationship parts such as
// "ppt/slides/_rels/slide1.xml.rels", and a kind not listed selects nothing.
bool is_text_entry(DocumentKind kind, std::string_view name) {
  switch (kind) {
    case DocumentKind::Ofd: return name.ends_with("Content.xml");
    case DocumentKind::Xps: return name.ends_with(".fpage");
    case DocumentKind::Word:
      return name == "word/document.xml" ||
             ((name.starts_with("word/header") || name.starts_with("word/footer")) && name.ends_with(".xml"));
    case DocumentKind::Spreadsheet:
      return name == "xl/sharedStrings.xml" || (name.starts_with("xl/worksheets/") && name.ends_with(".xml"));
    case DocumentKind::Presentation: return name.starts_with("ppt/slides/") && name.ends_with(".xml");
    default: return false;
  }
}

std::optional<std::string> extract_zip_xml_text(const std::filesystem::path& path, DocumentKind kind,
                                                platform::FileSystem& files) {
  const Archive archive = open_archive(path, files);
  if (!archive) return std::nullopt;
  const std::vector<Selected> selected = select_entries(archive.get(), kind);
  if (selected.empty()) return std::nullopt;

  std::string out;
  std::size_t read_in_all = 0;
  for (const Selected& entry : selected) {
    if (out.size() >= kMaxZipTextBytes || read_in_all >= kMaxZipDocumentBytes) break;
    if (entry.name.ends_with('/')) continue;
    const Entry file(zip_fopen_index(archive.get(), entry.index, 0));
    // An entry that cannot be opened is skipped, but a read error further down gives up the whole
    // document.
    if (!file) continue;
    // The test at the top of the loop guarantees `read_in_all` is below the document limit, so the
    // subtraction cannot wrap.
    const auto limit = std::min(kMaxZipEntryBytes, kMaxZipDocumentBytes - read_in_all);
    const auto bytes = read_entry(file.get(), limit);
    if (!bytes) return std::nullopt;
    read_in_all += bytes->size();
    // A character cut in two by the limit is replaced here and does not fail the entry.
    const std::u32string chars = common::utf8::decode(*bytes, common::utf8::Invalid::ReplaceSubpart);
    out += kind == DocumentKind::Xps ? xps_text(chars) : xml_text(chars);
    // Keeps the last word of one entry from joining the first word of the next.
    out += '\n';
  }
  if (common::trim_white_space(out).empty()) return std::nullopt;
  return out;
}

}  // namespace text_extract
