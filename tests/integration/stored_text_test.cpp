// The index stores valid UTF-8 whatever bytes it is handed (a file's text, its name, a PDF's
// metadata), since its readers' LIKE compares stored text byte by byte; what the scan finds
// must stay what SQLite's own LIKE finds in the stored rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "support/index_fixture.h"
#include "vector_index/search_query.h"

namespace {

using namespace testsupport;

class StoredText : public IndexTest {};

TEST_F(StoredText, InvalidBytesAreStoredReplacedAndScannedAsSqlitesLikeScansThem) {
  const auto latin1 = dir_.path() / std::string("caf\xE9 menu.txt");
  const auto plain = dir_.path() / "notes.txt";
  const auto pdf = dir_.path() / "scan.pdf";
  write_file(latin1, "x");
  write_file(plain, "x");
  write_file(pdf, "%PDF-1.4");
  ASSERT_TRUE(index_->index_files_batch({{latin1, "prix du caf\xE9 et du th\xC3 noir", "plain"},
                                         {plain, "bytes \xFF\xFE then text, a cut \xE2\x82 euro", "plain"}}));
  ASSERT_TRUE(index_->index_pdf_metadata_batch({{pdf, "Title: r\xE9sum\xE9 of the year"}}));

  auto conn = inspect(db_);
  for (const auto& stored : column(conn,
                                   "SELECT file_path || '|' || chunk_text || '|' || content_preview "
                                   "FROM file_chunks ORDER BY id")) {
    EXPECT_TRUE(common::is_valid_utf8(stored)) << stored;
  }

  const std::vector<std::string> queries = {
      "caf\xE9", "\xFF\xFE", "th\xC3", "\xE2\x82", "caf\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD",
      "du caf",  "r\xE9sum", "cut",
  };
  for (const auto& query : queries) {
    std::set<std::string> scanned;
    const auto hits = index_->like_search(query, 30);
    ASSERT_TRUE(hits) << query;
    for (const auto& hit : hits.value()) scanned.insert(hit.file_path);
    const auto by_sqlite = column(conn,
                                  "SELECT DISTINCT file_path FROM file_chunks WHERE chunk_index >= 0 AND "
                                  "(chunk_text LIKE ?1 OR file_path LIKE ?1)",
                                  vector_index::like_pattern(query));
    EXPECT_EQ(scanned, std::set<std::string>(by_sqlite.begin(), by_sqlite.end())) << query;
  }
}

}  // namespace
