// An index database in a temporary folder, opened with the tiny test model, and a second plain
// connection to look at what it stored.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops_fwd.h"
#include "support/temp_home.h"
#include "vector_index/sqlite.h"
#include "vector_index/vector_index.h"

namespace testsupport {

const std::filesystem::path& test_models_dir();
// Points ORT_DYLIB_PATH at the bootstrap's ONNX Runtime.
void use_test_onnx_runtime();

// Installs the tiny model as the downloaded model in the current HOME, padded past the
// download floors (an unknown protobuf field after the model, white space after the tokenizer,
// both ignored by their readers).
void install_test_model();

// Opens `db` with the test model files, over the seam `files` (the host's unless a test brings
// a fault double).
error::AppResult<std::shared_ptr<vector_index::VectorIndex>> open_test_index(
    const std::filesystem::path& db, bool use_int8 = true,
    std::shared_ptr<platform::FileSystem> files = platform::shared_host_file_system());

// A read-write connection of its own (not the index's), for inspection and for planting faults.
vector_index::sql::Connection inspect(const std::filesystem::path& db);

// Column 0 of every row of `sql` as text (NULL and other types read "<null>" / as numbers).
std::vector<std::string> column(vector_index::sql::Connection& conn, const std::string& sql,
                                std::optional<std::string> param = std::nullopt);

// The files whose chunk text contains `needle`, by the trigram full-text index (distinct,
// sorted), with the rows the full-text index names that no longer exist reported as "<stale>".
std::vector<std::string> fts_files(vector_index::sql::Connection& conn, const std::string& needle);

// Sets the file's modification time to `seconds` since the epoch.
void set_mtime(const std::filesystem::path& path, std::int64_t seconds);

// The items of `paths` with the text extraction's text and label (no PDF helper); a file that
// gives no text becomes an item with an empty text.
std::vector<vector_index::IndexItem> plain_items(const std::vector<std::filesystem::path>& paths);

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void reopen(bool use_int8 = true);

  TempDir dir_{"sorvanta-index"};
  std::filesystem::path db_;
  std::shared_ptr<vector_index::VectorIndex> index_;
};

}  // namespace testsupport
