/*
 * Builds vector indexes over a test model and lets tests look inside the resulting database.
 * Opening an index first sets the path of the ONNX runtime library, then passes the model and
 * tokenizer from the test folder. Inspection uses a SQLite connection of its own, beside whatever
 * the index holds. The fixture keeps one database path throughout, so reopening shows what reached
 * the disk.
 */
#include "support/index_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "text_extract/extract.h"
#include "vector_index/model_files.h"

namespace testsupport {

namespace fs = std::filesystem;

const fs::path& test_models_dir() {
  static const fs::path dir = SORVANTA_TEST_MODELS_DIR;
  return dir;
}

void use_test_onnx_runtime() { setenv("ORT_DYLIB_PATH", SORVANTA_ORT_LIBRARY, 1); }

void install_test_model() {
  const fs::path dir = vector_index::get_model_dir();
  fs::create_directories(dir);
  std::string model = read_file(test_models_dir() / "model.onnx");
  const std::size_t pad = vector_index::kModelSizeFloor;
  // Padding goes in as an extra protobuf field, which parsers skip as unknown, so the model keeps
  // its meaning while its size passes the floor. The key is 1000 * 8 + 2 = 8002, which as a varint
  // is C2 3E.
  model += std::string("\xC2\x3E", 2);  // key of field 1000, length-delimited
  // Writes the padding length as a varint, seven bits at a time, lowest first, with the high bit
  // set on all but the last byte: 300 becomes AC 02. It must equal the number of zero bytes
  // appended below.
  for (std::size_t n = pad;; n >>= 7) {
    if (n < 0x80) {
      model += static_cast<char>(n);
      break;
    }
    model += static_cast<char>((n & 0x7F) | 0x80);
  }
  model += std::string(pad, '\0');
  write_file(dir / vector_index::kModelFileName, model);
  // JSON allows whitespace after the value, so trailing spaces enlarge the tokenizer file without
  // changing what it says.
  write_file(dir / vector_index::kTokenizerFileName,
             read_file(test_models_dir() / "tokenizer.json") + std::string(vector_index::kTokenizerSizeFloor, ' '));
}

error::AppResult<std::shared_ptr<vector_index::VectorIndex>> open_test_index(
    const fs::path& db, bool use_int8, std::shared_ptr<platform::FileSystem> files) {
  use_test_onnx_runtime();
  return vector_index::VectorIndex::open(db, test_models_dir() / "model.onnx", test_models_dir() / "tokenizer.json",
                                         use_int8, std::move(files));
}

vector_index::sql::Connection inspect(const fs::path& db) {
  auto conn = vector_index::sql::Connection::open(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(conn) << outcome(conn);
  // Waits up to five seconds for a lock held by another connection, such as the index's own,
  // instead of failing at once.
  conn->busy_timeout(5000);
  return std::move(conn).value();
}

std::vector<std::string> column(vector_index::sql::Connection& conn, const std::string& sql,
                                std::optional<std::string> param) {
  std::vector<std::string> out;
  auto stmt = conn.prepare(sql);
  EXPECT_TRUE(stmt) << sql << ": " << outcome(stmt);
  if (!stmt) return out;
  if (param) {
    EXPECT_TRUE(stmt->bind(1, std::string_view(*param)));
  }
  for (;;) {
    auto row = stmt->step();
    EXPECT_TRUE(row) << sql << ": " << outcome(row);
    if (!row || !row.value()) return out;
    // Text is tried first, then an integer, so a row always yields one string and the result keeps
    // the row count.
    if (auto text = stmt->column_text(0)) {
      out.push_back(*text);
    } else if (auto n = stmt->column_int(0)) {
      out.push_back(std::to_string(*n));
    } else {
      out.push_back("<null>");
    }
  }
}

// The quotes make the needle one phrase, so words such as OR in it are not read as operators. The
// left join keeps full-text rows whose chunk is gone and shows them as "<stale>". A file with
// several matching chunks appears once, in sorted order.
std::vector<std::string> fts_files(vector_index::sql::Connection& conn, const std::string& needle) {
  const auto rows = column(conn,
                           "SELECT COALESCE(c.file_path, '<stale>') FROM file_chunks_fts f "
                           "LEFT JOIN file_chunks c ON c.id = f.rowid WHERE file_chunks_fts MATCH ?1",
                           "\"" + needle + "\"");
  const std::set<std::string> distinct(rows.begin(), rows.end());
  return {distinct.begin(), distinct.end()};
}

void set_mtime(const fs::path& path, std::int64_t seconds) {
  const auto since_epoch = std::chrono::seconds(seconds);
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(std::chrono::system_clock::time_point(since_epoch)));
}

std::vector<vector_index::IndexItem> plain_items(const std::vector<fs::path>& paths) {
  std::vector<vector_index::IndexItem> items;
  for (const auto& p : paths) {
    auto extracted = text_extract::extract_text(p, std::nullopt, platform::host_file_system());
    // A file that yields no text still gets an item, with empty text, so the result matches
    // `paths` one to one and in order.
    if (!extracted) {
      items.push_back({p, "", "plain"});
      continue;
    }
    items.push_back({p, std::move(extracted->first), std::string(text_extract::text_source_label(extracted->second))});
  }
  return items;
}

void IndexTest::SetUp() {
  db_ = dir_.path() / ".sorvanta_vectors.db";
  reopen();
}

void IndexTest::reopen(bool use_int8) {
  // The fixture lets go of the old index before opening the same file again. If opening fails,
  // `index_` stays empty.
  index_.reset();
  auto opened = open_test_index(db_, use_int8);
  ASSERT_TRUE(opened) << outcome(opened);
  index_ = std::move(opened).value();
}

}  // namespace testsupport
