// The block search of plain-text files against the plain line-by-line search it replaces.
#include "commands/scan/search_file_content.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/text.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using commands::FileContentSearchResult;
using testsupport::TempDir;
using testsupport::write_file;

namespace {

// The reference: every line read on its own, lower-cased and compared.
std::vector<FileContentSearchResult> line_by_line(const fs::path& path, std::string_view term) {
  // Binary mode leaves carriage returns to the code below.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<FileContentSearchResult> found;
  std::string line;
  std::uint64_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    // One invalid line rejects the whole file, including hits already found on earlier lines.
    if (!common::is_valid_utf8(line)) return {};
    // Reading goes on after the cap, because an invalid line further down must still empty the
    // result.
    if (found.size() == commands::kResultsPerFile) continue;
    // A carriage return is dropped as part of a line end, so just one, and not when the file ended
    // without a newline: "Invoice\r\r\n" keeps one, and a final "last\r" keeps its own.
    if (!line.empty() && line.back() == '\r' && !in.eof()) line.pop_back();
    if (auto at = commands::locate_ignoring_case(line, term)) {
      found.push_back({path.string(), path.filename().string(), number, line, at->first, at->second});
    }
  }
  if (in.bad()) return {};
  return found;
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The long texts below are sized around this number, 262144, so that their matches fall on or
// beyond a block's edge.
constexpr std::size_t kBlock = 256 * 1024;

struct Text {
  std::string label;
  std::string bytes;
};

std::vector<Text> tricky_texts() {
  std::string many_hits;
  // The cap cases reach the cap as long as kResultsPerFile is at most 80; with a larger cap they
  // would still pass but no longer test it.
  for (int i = 0; i < 80; ++i) many_hits += "Invoice " + std::to_string(i) + "\n";
  // Three bytes short of a block, so "INV" ends the first block and "OICE" starts the second.
  std::string spanning(kBlock - 3, 'x');
  spanning += "INVOICE straße\n";
  std::string across_lines;
  while (across_lines.size() < kBlock - 20) across_lines += "some line of text\n";
  // The loop stops at 14563 lines of 18 bytes, 262134 in all, 10 short of a block. The edge then
  // falls inside this line, after "the İnvoi", since İ takes two bytes.
  across_lines += "the İnvoice of 5 \u212A\r\nend";
  std::vector<Text> out = {
      {"empty", ""},
      {"one newline", "\n"},
      {"mixed case", "Pay the INVOICE\nand the invoice\nnothing\n"},
      {"kelvin sign", "at 5 \u212A\nkilo\nK\n"},
      {"dotted capital I", "İstanbul\nISTANBUL\nxİy\nİ\n"},
      {"sharp s", "Straße\nSTRASSE\n\u1E9E\nss\n"},
      {"sigma", "ΟΔΟΣ οδος\nΣ\nς\n"},
      {"title case digraph", "\u01C5ungla\n\u01C4\n\u01C6\n"},
      {"crlf", "one\r\nthe Invoice\r\nlast\r"},
      {"lone cr inside", "a\rb\r\nInvoice\r\r\n"},
      {"no trailing newline", "x\ninvoice"},
      {"invalid UTF-8 before the match", "caf\xe9\ninvoice\n"},
      {"chinese", "这是一份发票文件\n发票\n"},
  };
  out.push_back({"invalid UTF-8 after the cap", many_hits + "caf\xe9\n"});
  out.push_back({"cap reached", many_hits});
  std::string longer_than_a_block(3 * kBlock, 'a');
  longer_than_a_block += "Invoice\nk\n";
  out.push_back({"line longer than a block", longer_than_a_block});
  out.push_back({"match across a block boundary", spanning});
  out.push_back({"lines across a block boundary", across_lines});
  std::string without_newline(kBlock + 7, 'b');
  without_newline += "İ";
  out.push_back({"long line without newline", without_newline});
  // 20000 lines of 16 bytes make 320000, so the bad byte comes after the first block has been read
  // as valid, and the file must still give nothing.
  out.push_back({"invalid after a long clean stretch", repeat("clean text line\n", 20000) + "invoice\xff\n"});
  return out;
}

// Some patterns must find nothing: "a\nb" spans two lines, and "b\r" meets the line "a\rb\r\n"
// after its final carriage return is gone. The empty pattern is compared with the reference like
// any other.
const char* const kPatterns[] = {
    "invoice", "INVOICE", "k",      "\u212A", "5 k",  "i",        "İ",      "İs",          "istanbul",       "ß",
    "\u1E9E",  "ss",      "straße", "σ",      "ΟΔΟΣ", "ς",        "\u01C5", "\u01C6ungla", "发票",           "",
    "\r",      "b\r",     "a\nb",   "x",      "ca",   "e of 5 k", "xi̇y",    "ki",          "nothing at all",
};

}  // namespace

// Runs every pattern over every text through both searches and compares line numbers, contents and
// match offsets.
TEST(ContentSearchBlocks, FindsWhatTheLineByLineSearchFinds) {
  TempDir dir;
  for (const auto& text : tricky_texts()) {
    const fs::path file = dir.path() / "case.txt";
    write_file(file, text.bytes);
    for (const char* pattern : kPatterns) {
      const std::string term = common::to_lower(pattern);
      const auto expected = line_by_line(file, term);
      const auto got = commands::match_text_file(file, term, platform::host_file_system());
      // Must stop the test on a mismatch, since the loop below indexes both lists by the size of
      // one.
      ASSERT_EQ(got.size(), expected.size()) << text.label << " / " << pattern;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].line_number, expected[i].line_number) << text.label << " / " << pattern;
        EXPECT_EQ(got[i].line_content, expected[i].line_content) << text.label << " / " << pattern;
        EXPECT_EQ(got[i].match_start, expected[i].match_start) << text.label << " / " << pattern;
        EXPECT_EQ(got[i].match_end, expected[i].match_end) << text.label << " / " << pattern;
        EXPECT_EQ(got[i].name, "case.txt");
      }
    }
  }
}
