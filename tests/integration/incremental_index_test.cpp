// Incremental indexing with the tiny model: unchanged files skipped, touched files re-timed,
// changed files re-embedded, deleted files purged, and the full-text index always in step.
#include <gtest/gtest.h>

#include "services/hashing.h"
#include "support/index_fixture.h"
#include "support/zip_maker.h"
#include "vector_index/chars.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using vector_index::BatchCount;
using vector_index::IndexItem;
using vector_index::MetadataItem;

// Tests share one pattern: write files into `dir_` with times they choose, run the index on them,
// then read the database at `db_` through connections of their own, so that the checks look at
// stored rows as well as at what the index answers about itself.
class IncrementalIndex : public IndexTest {
 protected:
  // The time is set after the write, since writing moves it to the present; the other order would
  // lose the chosen value. Tests that rewrite a file with `write_file` have to call `set_mtime`
  // again for the same reason.
  fs::path file(const std::string& name, const std::string& text, std::int64_t mtime) {
    const auto p = dir_.path() / name;
    write_file(p, text);
    set_mtime(p, mtime);
    return p;
  }
  // The pair is files first, chunks second. A failed batch is reported here with its error and
  // then answered as 99/99, counts that no test expects, so the caller's comparison fails too
  // instead of passing by chance.
  BatchCount index(const std::vector<fs::path>& paths) {
    auto r = index_->index_files_batch(plain_items(paths));
    EXPECT_TRUE(r) << outcome(r);
    return r ? r.value() : BatchCount{99, 99};
  }
  // `fields` of every row of `table`, the folder left out of the path.
  std::vector<std::string> rows(const std::string& fields, const std::string& table, const std::string& order) {
    auto conn = inspect(db_);
    // SQLite counts characters from 1, so the start is the folder's length plus 2: one for the
    // slash, one for the first character after it. With the folder "/tmp/d" (6 characters) the
    // name in "/tmp/d/a.txt" starts at 8.
    return column(conn,
                  "SELECT substr(file_path, length(?1) + 2) || " + fields + " FROM " + table + " ORDER BY " + order,
                  dir_.path().string());
  }
  // A row reads like "a.txt|1000|fulltext|plain". Metadata rows have an empty text source and
  // therefore end in a bar, as in "paper.pdf|500|metadata|". Ordering by path lets tests address
  // rows by position.
  std::vector<std::string> file_rows() {
    return rows("'|' || modified_at || '|' || stage || '|' || text_source", "file_meta", "file_path");
  }
  // Including `indexed_at` lets a comparison of two snapshots notice a chunk that was written
  // again at a later time, even when its number and type are the same.
  std::vector<std::string> chunk_rows() {
    return rows("'#' || chunk_index || '@' || indexed_at || '|' || file_type", "file_chunks", "file_path, chunk_index");
  }
  // The full-text index holds exactly what file_chunks holds.
  void expect_fts_in_step() {
    auto conn = inspect(db_);
    // The rank value 1 makes FTS5 compare its index with the content table as well; without it the
    // check covers just the index's own structure. A mismatch makes the statement fail, so success
    // of `exec` is the whole test.
    EXPECT_TRUE(conn.exec("INSERT INTO file_chunks_fts(file_chunks_fts, rank) VALUES ('integrity-check', 1)"))
        << conn.last_error();
  }
  std::string name(const std::string& n) { return (dir_.path() / n).string(); }
};

// One set of three files goes through the four kinds of change in turn, and each stage builds on
// the rows the one before left behind. Steps can't be reordered without changing the expected
// counts and times.
TEST_F(IncrementalIndex, UnchangedSkippedTouchedRetimedChangedReembeddedDeletedPurged) {
  const auto a = file("a.txt", "the quarterly report shows strong growth", 1000);
  const auto b = file("b.md", "holiday photos from the beach at sunset", 1000);
  const auto c = file("c.txt", "minutes of the committee meeting on zebras", 1000);
  EXPECT_EQ(index({a, b, c}), (BatchCount{3, 3}));
  EXPECT_EQ(file_rows(), (std::vector<std::string>{"a.txt|1000|fulltext|plain", "b.md|1000|fulltext|plain",
                                                   "c.txt|1000|fulltext|plain"}));
  const auto chunks_first = chunk_rows();
  EXPECT_EQ(chunks_first.size(), 3u);

  // Unchanged: nothing happens at all.
  EXPECT_EQ(index({a, b, c}), (BatchCount{0, 0}));
  EXPECT_EQ(chunk_rows(), chunks_first);

  // Touched (new time, same text): only the stored time moves; nothing is re-embedded.
  set_mtime(a, 2000);
  // A touched file isn't counted: the result covers files that were embedded, while the moved time
  // shows up in the row alone.
  EXPECT_EQ(index({a, b, c}), (BatchCount{0, 0}));
  EXPECT_EQ(file_rows()[0], "a.txt|2000|fulltext|plain");
  EXPECT_EQ(chunk_rows(), chunks_first);

  // Changed: re-embedded; full text finds the new words and never the old ones.
  write_file(b, "zucchini recipes for the garden harvest");
  // Gives the rewritten file a known time that differs from the stored 1000; the row is expected
  // to carry exactly this value.
  set_mtime(b, 3000);
  EXPECT_EQ(index({a, b, c}), (BatchCount{1, 1}));
  EXPECT_EQ(file_rows()[1], "b.md|3000|fulltext|plain");
  // This connection stays open across the removal below. Its later queries still see the new
  // state, because each statement outside a transaction reads the latest commit.
  auto conn = inspect(db_);
  EXPECT_EQ(fts_files(conn, "zucchini"), std::vector<std::string>{name("b.md")});
  EXPECT_TRUE(fts_files(conn, "sunset").empty());
  EXPECT_EQ(fts_files(conn, "quarterly"), std::vector<std::string>{name("a.txt")});

  // Deleted: purged with its chunks and its full-text rows.
  fs::remove(c);
  // Deleting the file on disk does nothing to the index by itself; the rows go when the path is
  // handed to `remove_file`, which has to work for a path that no longer exists.
  ASSERT_TRUE(index_->remove_file(c));
  EXPECT_TRUE(fts_files(conn, "zebras").empty());
  EXPECT_EQ(file_rows().size(), 2u);
  EXPECT_EQ(index_->get_stats().file_count, 2u);
  expect_fts_in_step();
}

TEST_F(IncrementalIndex, AFileThatShrinksLosesItsExtraChunksEverywhere) {
  std::string long_text;
  for (int i = 0; i < 30; ++i) long_text += "line " + std::to_string(i) + " about gardening and vegetables\n";
  // The rare word sits at the very end, so it belongs to the last chunk. If the shorter version
  // replaced chunk 0 and left the higher numbers behind, the search below would still find it.
  long_text += "the last line mentions xylophones\n";
  const auto a = file("a.txt", long_text, 10);
  const auto first = index({a});
  // Without more than one chunk at the start there would be nothing extra to lose, and the rest of
  // the test would prove nothing.
  ASSERT_GT(first.second, 1u);
  write_file(a, "only a short text now");
  set_mtime(a, 20);
  EXPECT_EQ(index({a}), (BatchCount{1, 1}));
  auto conn = inspect(db_);
  EXPECT_TRUE(fts_files(conn, "xylophones").empty());
  EXPECT_EQ(index_->get_stats().chunk_count, 1u);
  expect_fts_in_step();
}

TEST_F(IncrementalIndex, BlankTextsAndUnreadableFilesAreLeftAlone) {
  const auto a = file("a.txt", "some words", 10);
  EXPECT_EQ(index({a}), (BatchCount{1, 1}));
  // Nothing but whitespace yields no chunk. The old row then stays as it was, with time 10
  // although the file on disk now says 20, and its chunk stays searchable.
  write_file(a, " \n\t ");
  set_mtime(a, 20);
  EXPECT_EQ(index({a}), (BatchCount{0, 0}));
  EXPECT_EQ(file_rows(), std::vector<std::string>{"a.txt|10|fulltext|plain"});
  EXPECT_EQ(chunk_rows().size(), 1u);
  // The text is supplied directly, so the absent file is the one reason to skip this item. It is
  // passed over with a count of zero and doesn't fail the batch.
  auto missing = index_->index_files_batch({{dir_.path() / "gone.txt", "text of a file that is not there", "plain"}});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing.value(), (BatchCount{0, 0}));
}

TEST_F(IncrementalIndex, EachDistinctChunkIsEncodedOnceShortestFirstAndSharedByItsFiles) {
  std::vector<std::vector<std::string>> calls;
  // The recorder notes what it is asked to encode and passes it on to the real embedder, so the
  // stored vectors are genuine and can be compared afterwards.
  index_->replace_passage_encoder([&](const std::vector<std::string>& texts) {
    calls.push_back(texts);
    return index_->embedder().encode_passage_batch(texts);
  });
  const auto a = file("a.txt", "identical paragraph about tax returns", 10);
  const auto b = file("b.txt", "identical paragraph about tax returns", 10);
  const auto c = file("c.txt", "a longer and different paragraph about the garden shed", 10);
  const auto d = file("d.txt", "short one", 10);
  // Counts are per file, not per encoding: four files and four chunks are stored from three
  // distinct texts.
  EXPECT_EQ(index({a, b, c, d}), (BatchCount{4, 4}));
  ASSERT_EQ(calls.size(), 1u);
  // The texts have 9, 37 and 54 characters, which is the reverse of the order in which c.txt and
  // d.txt were passed. The paragraph shared by a.txt and b.txt appears once.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"short one", "identical paragraph about tax returns",
                                                "a longer and different paragraph about the garden shed"}));
  auto conn = inspect(db_);
  // Ordered by path, the vectors belong to a, b, c and d in turn. The hex form lets blobs be
  // compared as text.
  const auto blobs = column(conn, "SELECT hex(vector) FROM file_chunks ORDER BY file_path");
  ASSERT_EQ(blobs.size(), 4u);
  EXPECT_EQ(blobs[0], blobs[1]);
  EXPECT_NE(blobs[0], blobs[2]);

  // Forty distinct chunks go to the encoder in groups of 32.
  calls.clear();
  std::vector<fs::path> many;
  for (int i = 0; i < 40; ++i) many.push_back(file("m" + std::to_string(i) + ".txt", "note " + std::to_string(i), 10));
  // 40 distinct notes split into a full group of 32 and a remainder of 8.
  EXPECT_EQ(index(many), (BatchCount{40, 40}));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].size(), 32u);
  EXPECT_EQ(calls[1].size(), 8u);
}

TEST_F(IncrementalIndex, RowsCarryTheFileStateTheTypeAndThePreview) {
  // The name and the leading spaces are chosen to tell similar columns apart. The type is what
  // follows the last dot, in its original case. The preview keeps the two spaces while the chunk
  // text is trimmed. Size and hash belong to the untrimmed content: 2 spaces plus 34 characters
  // make 36 bytes.
  const auto a = file("Report.final.TXT", "  first words of the report and more", 1234);
  EXPECT_EQ(index({a}), (BatchCount{1, 1}));
  auto conn = inspect(db_);
  EXPECT_EQ(column(conn,
                   "SELECT file_type || '|' || content_preview || '|' || chunk_text || '|' || modified_at || '|' "
                   "|| file_size || '|' || content_hash FROM file_chunks"),
            std::vector<std::string>{"TXT|  first words of the report and more|first words of the report and more|1234|"
                                     "36|" +
                                     commands::sha256_hex("  first words of the report and more")});
}

TEST_F(IncrementalIndex, PdfMetadataStageIsKeptByTheFullTextAndLeftAloneAtTheSameTime) {
  const auto pdf = file("paper.pdf", "%PDF-1.4 not really", 500);
  auto meta = index_->index_pdf_metadata_batch({{pdf, "Title: Ocean currents Author: Ada"}});
  ASSERT_TRUE(meta) << outcome(meta);
  EXPECT_EQ(meta.value(), (BatchCount{1, 1}));
  EXPECT_EQ(file_rows(), std::vector<std::string>{"paper.pdf|500|metadata|"});
  // The snapshot is compared with a list made of its own first row. That demands exactly one row
  // without naming its `indexed_at`, which the test can't know.
  EXPECT_EQ(chunk_rows(), std::vector<std::string>{chunk_rows()[0]});
  auto conn = inspect(db_);
  // The metadata row uses chunk number -1, outside the numbering of text chunks, which starts at
  // 0. Its vector is 384 zero bytes, so it has the usual column filled but carries no embedding.
  // The final 1 is SQLite's result for the comparison.
  EXPECT_EQ(column(conn,
                   "SELECT chunk_index || '|' || file_type || '|' || length(vector) || '|' || "
                   "(vector = zeroblob(384)) FROM file_chunks"),
            std::vector<std::string>{"-1|pdf|384|1"});

  // The full text at the same time keeps the metadata row.
  ASSERT_TRUE(index_->index_files_batch({{pdf, "the body text about ocean currents", "pdfkit"}}));
  EXPECT_EQ(file_rows(), std::vector<std::string>{"paper.pdf|500|fulltext|pdfkit"});
  EXPECT_EQ(column(conn, "SELECT chunk_index FROM file_chunks ORDER BY chunk_index"),
            (std::vector<std::string>{"-1", "0"}));
  // Only the body comes back; the text in row -1 is not part of the file's text.
  EXPECT_EQ(index_->get_file_text(pdf, 1200), "the body text about ocean currents");

  // The metadata stage leaves a row with the file's time alone, whatever its stage.
  meta = index_->index_pdf_metadata_batch({{pdf, "Title: Something else"}});
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta.value(), (BatchCount{0, 0}));

  // A new time: the metadata stage replaces every row of the file.
  set_mtime(pdf, 600);
  // The replacement covers the text chunk as well as row -1. The body belonged to the older
  // version of the file, so "ocean" must vanish from both the chunks and the search.
  meta = index_->index_pdf_metadata_batch({{pdf, "Title: Second edition"}});
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta.value(), (BatchCount{1, 1}));
  EXPECT_EQ(column(conn, "SELECT chunk_index FROM file_chunks"), std::vector<std::string>{"-1"});
  EXPECT_TRUE(fts_files(conn, "ocean").empty());
  EXPECT_EQ(fts_files(conn, "Second edition"), std::vector<std::string>{name("paper.pdf")});

  // Marked done without text: text chunks go, the metadata row stays, the stage is 'fulltext'.
  ASSERT_TRUE(index_->mark_files_indexed({pdf}));
  EXPECT_EQ(file_rows(), std::vector<std::string>{"paper.pdf|600|fulltext|"});
  EXPECT_EQ(column(conn, "SELECT chunk_index FROM file_chunks"), std::vector<std::string>{"-1"});
  EXPECT_EQ(column(conn, "SELECT content_hash FROM file_meta"), std::vector<std::string>{commands::sha256_hex("")});
  // Once marked, the file is no longer offered for full text at time 600, although no text was
  // ever stored for this version. Otherwise a PDF without text would be tried again on each build.
  EXPECT_TRUE(index_->filter_files_needing_fulltext({pdf}).empty());
  expect_fts_in_step();
}

TEST_F(IncrementalIndex, FilesNeedingFullTextAreTheNewTheChangedAndTheMetadataOnes) {
  const auto done = file("done.txt", "finished", 10);
  const auto changed = file("changed.txt", "will change", 10);
  const auto fresh = file("fresh.txt", "never indexed", 10);
  const auto pdf = file("m.pdf", "%PDF", 10);
  index({done, changed});
  ASSERT_TRUE(index_->index_pdf_metadata_batch({{pdf, "Title: T"}}));
  // The content stays the same and just the time moves. The file is still returned, so the filter
  // decides without comparing text; whether anything needs embedding is settled later by the
  // batch.
  set_mtime(changed, 11);
  // The answer keeps the order of the paths passed in. The PDF is included although its time
  // matches, because it has got no further than the metadata stage.
  EXPECT_EQ(index_->filter_files_needing_fulltext({done, changed, fresh, pdf}),
            (std::vector<fs::path>{changed, fresh, pdf}));
}

TEST_F(IncrementalIndex, StoredTextIsGatheredUpToTheLimitInCharacters) {
  std::string text;
  // Lines hold 109 characters for the numbers 0 to 9 and 110 for 10 to 13, which makes 1530 in
  // total. The limit of 1200 therefore falls inside the text, and the multi-byte letters make a
  // limit counted in bytes give a different result.
  for (int i = 0; i < 14; ++i) text += "日本語の行 " + std::to_string(i) + " " + std::string(100, 'x') + "\n";
  const auto a = file("a.txt", text, 10);
  const auto count = index({a});
  ASSERT_GE(count.second, 3u);
  const auto got = index_->get_file_text(a, 1200);
  ASSERT_TRUE(got);
  EXPECT_EQ(vector_index::chars::count(*got), 1200u);
  // 15 bytes are five characters of three bytes in UTF-8.
  EXPECT_EQ(got->substr(0, 15), "日本語の行");
  // A limit of zero gives no value, as does a path that was never indexed, rather than an empty
  // string.
  EXPECT_FALSE(index_->get_file_text(a, 0));
  EXPECT_FALSE(index_->get_file_text(dir_.path() / "none.txt", 1200));
}

TEST_F(IncrementalIndex, PurgeRemovesFilesThatAreNoLongerDocumentsAndNeedsNoTransactionWhenNoneIs) {
  const auto a = file("a.txt", "keep me", 10);
  const auto b = file("b.exe", "drop me", 10);
  index({a});
  // `b.exe` goes in with its text supplied directly, and the batch accepts it. Sorting out by type
  // is the job of the purge.
  ASSERT_TRUE(index_->index_files_batch({{b, "drop me", "plain"}}));
  // The predicate picks the files to remove, so one that is always false removes nothing and
  // reports zero.
  auto none = index_->purge_files([](std::string_view) { return false; });
  ASSERT_TRUE(none);
  EXPECT_EQ(none.value(), 0u);
  auto purged = index_->purge_non_documents();
  ASSERT_TRUE(purged) << outcome(purged);
  EXPECT_EQ(purged.value(), 1u);
  EXPECT_EQ(file_rows(), std::vector<std::string>{"a.txt|10|fulltext|plain"});
  auto conn = inspect(db_);
  EXPECT_TRUE(fts_files(conn, "drop").empty());
  EXPECT_EQ(index_->purge_non_documents().value(), 0u);
  expect_fts_in_step();
}

TEST_F(IncrementalIndex, OfficeDocumentsAreIndexedWithTheirExtractedTextAndLabel) {
  const auto docx = dir_.path() / "plan.docx";
  write_zip(docx, {{"word/document.xml",
                    "<w:document><w:body><w:p><w:r><w:t>Quarterly plan for the lighthouse budget</w:t></w:r></w:p>"
                    "</w:body></w:document>"}});
  // Comes after the archive is written, as the write itself would move the time.
  set_mtime(docx, 10);
  EXPECT_EQ(index({docx}), (BatchCount{1, 1}));
  // The label shows that the text came from the archive's XML, although the path was passed
  // through the same helper as plain files.
  EXPECT_EQ(file_rows(), std::vector<std::string>{"plan.docx|10|fulltext|zip_xml"});
  auto conn = inspect(db_);
  EXPECT_EQ(fts_files(conn, "lighthouse"), std::vector<std::string>{name("plan.docx")});
}

TEST_F(IncrementalIndex, PdfMetadataRecordsGiveTheirSearchText) {
  const auto pdf = file("m.pdf", "%PDF", 10);
  const auto bare = file("bare.pdf", "%PDF", 10);
  pdf_meta::PdfMetadata meta;
  meta.title = "Tide tables";
  meta.page_count = 3;
  // The element type is spelled out to select the call that takes records; a bare list of path and
  // text is the other form. A record with no fields set has no search text, so `bare.pdf` gets no
  // row and the counts are 1 and 1.
  auto done = index_->index_pdf_metadata_batch(
      std::vector<std::pair<fs::path, pdf_meta::PdfMetadata>>{{pdf, meta}, {bare, pdf_meta::PdfMetadata{}}});
  ASSERT_TRUE(done) << outcome(done);
  EXPECT_EQ(done.value(), (BatchCount{1, 1}));
  auto conn = inspect(db_);
  EXPECT_EQ(column(conn, "SELECT chunk_text FROM file_chunks"), std::vector<std::string>{*meta.to_search_text()});
}

// ---- failures end their transaction and lose nothing ----

TEST_F(IncrementalIndex, AFailedWriteRollsBackKeepsTheOldRowsAndDoesNotWedgeTheConnection) {
  const auto a = file("a.txt", "original words about penguins", 10);
  const auto poison = file("poison.txt", "first version", 10);
  index({a});
  {
    // The trigger is created through a second connection but is part of the schema, so it also
    // fires for the index's own connection. ABORT undoes the failing statement and leaves the
    // transaction open; ending it is up to the index.
    auto conn = inspect(db_);
    ASSERT_TRUE(
        conn.exec("CREATE TRIGGER boom BEFORE INSERT ON file_chunks WHEN new.file_path LIKE '%poison%' "
                  "BEGIN SELECT RAISE(ABORT, 'planted failure'); END;"));
  }
  write_file(a, "replacement words about walruses");
  set_mtime(a, 20);
  // The valid change to `a.txt` and the failing insert share one batch, which is what makes a
  // partial commit visible if there is one.
  auto failed = index_->index_files_batch(plain_items({a, poison}));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "planted failure");
  // Nothing of the batch stayed: the old text and time are still there.
  EXPECT_EQ(file_rows(), std::vector<std::string>{"a.txt|10|fulltext|plain"});
  auto conn = inspect(db_);
  EXPECT_EQ(fts_files(conn, "penguins"), std::vector<std::string>{name("a.txt")});
  EXPECT_TRUE(fts_files(conn, "walruses").empty());

  // The next batch on the same connection works.
  EXPECT_EQ(index({a}), (BatchCount{1, 1}));
  EXPECT_EQ(fts_files(conn, "walruses"), std::vector<std::string>{name("a.txt")});
  // These two writes would fail if the earlier failure had left a transaction open on the
  // connection. `x.pdf` doesn't exist on disk, and marking it still succeeds.
  ASSERT_TRUE(index_->set_indexed_root("/r"));
  ASSERT_TRUE(index_->mark_files_indexed({dir_.path() / "x.pdf"}));
  expect_fts_in_step();
}

TEST_F(IncrementalIndex, AFailedEncodingLeavesEveryFileWithItsOldRows) {
  const auto a = file("a.txt", "original words about penguins", 10);
  const auto b = file("b.txt", "unchanged words about seals", 10);
  index({a, b});
  const auto chunks_before = chunk_rows();
  std::size_t calls = 0;
  index_->replace_passage_encoder(
      [&](const std::vector<std::string>& texts) -> error::AppResult<std::vector<vector_index::Embedding>> {
        // The first group of 32 is encoded for real, so results already exist when the second call
        // fails. They must not reach the database.
        if (++calls == 2) return error::err(error::AppError::Other("planted encoder failure"));
        return index_->embedder().encode_passage_batch(texts);
      });
  // 41 distinct chunks, so two encoder calls; the second fails.
  std::vector<fs::path> paths = {a, b};
  for (int i = 0; i < 40; ++i)
    paths.push_back(file("n" + std::to_string(i) + ".txt", "new file " + std::to_string(i), 10));
  write_file(a, "replacement words about walruses");
  set_mtime(a, 20);
  set_mtime(b, 20);  // a touch, to be dropped with the rest
  auto failed = index_->index_files_batch(plain_items(paths));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "planted encoder failure");
  // Exactly two calls also means that the failed group isn't tried again.
  EXPECT_EQ(calls, 2u);
  // Both rows keep time 10. Storing the new time for `a.txt` without its new text would make the
  // next build skip it as unchanged.
  EXPECT_EQ(file_rows(), (std::vector<std::string>{"a.txt|10|fulltext|plain", "b.txt|10|fulltext|plain"}));
  EXPECT_EQ(chunk_rows(), chunks_before);
  auto conn = inspect(db_);
  EXPECT_EQ(fts_files(conn, "penguins"), std::vector<std::string>{name("a.txt")});
  // The next build indexes the file again.
  EXPECT_EQ(index_->filter_files_needing_fulltext({a}), std::vector<fs::path>{a});
}

TEST_F(IncrementalIndex, ReadersSeeTheLastCommittedStateBesideAnOpenWrite) {
  const auto a = file("a.txt", "committed words", 10);
  index({a});
  auto writer = inspect(db_);
  // The write lock is taken at once and the deletion stays uncommitted. Reads by the index must
  // neither wait for this transaction nor see its empty table.
  ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE; DELETE FROM file_chunks;"));
  EXPECT_EQ(index_->get_stats().chunk_count, 1u);
  EXPECT_EQ(index_->get_file_text(a, 100), "committed words");
  // Gives up the lock and restores the rows, leaving no open write behind when the fixture is torn
  // down.
  ASSERT_TRUE(writer.exec("ROLLBACK"));
}

TEST_F(IncrementalIndex, AFailedMetadataOrMarkOrPurgeWriteLeavesTheConnectionUsable) {
  const auto a = file("a.txt", "words", 10);
  index({a});
  {
    auto conn = inspect(db_);
    // This trigger sits on `file_meta`, the table that the metadata and marking steps write to, so
    // it reaches failures the trigger on chunks would miss.
    ASSERT_TRUE(
        conn.exec("CREATE TRIGGER boom BEFORE INSERT ON file_meta WHEN new.file_path LIKE '%poison%' "
                  "BEGIN SELECT RAISE(ABORT, 'planted failure'); END;"));
  }
  const auto poison = file("poison.pdf", "%PDF", 10);
  EXPECT_FALSE(index_->index_pdf_metadata_batch({{poison, "Title: T"}}));
  EXPECT_FALSE(index_->mark_files_indexed({a, poison}));
  EXPECT_EQ(file_rows(), std::vector<std::string>{"a.txt|10|fulltext|plain"});
  // Marking a file drops its text chunks, so the surviving chunk shows that the part of the call
  // dealing with `a.txt` was undone along with the failing one.
  EXPECT_EQ(chunk_rows().size(), 1u);
  const auto b = file("b.txt", "more words", 10);
  EXPECT_EQ(index({b}), (BatchCount{1, 1}));
}

}  // namespace
