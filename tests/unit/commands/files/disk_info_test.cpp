/*
 * Checks the disk figures computed from given counts, then those of a real folder, and their JSON
 * text.
 */
#include "commands/files/disk_info.h"

#include <gtest/gtest.h>

#include "support/json_records.h"
#include "support/temp_home.h"

namespace {

TEST(DiskInfo, CapacityFromTheCounts) {
  // The counts are block size, total, free and available blocks: 4096 × 1000 = 4096000 total, 4096
  // × (1000 − 400) = 2457600 used, 4096 × 300 = 1228800 available.
  EXPECT_EQ(commands::disk_info_from({4096, 1000, 400, 300}), (commands::DiskInfo{4096000, 2457600, 1228800}));
  // More free than total (a file system that reports oddly): used is 0.
  EXPECT_EQ(commands::disk_info_from({512, 10, 20, 5}), (commands::DiskInfo{5120, 0, 2560}));
}

TEST(DiskInfo, RealFolderAndPathsThatCannotBeQueried) {
  testsupport::TempDir dir;
  const auto info = commands::disk_info(dir.path().string(), platform::host_file_system());
  EXPECT_GT(info.total, 0u);
  EXPECT_LE(info.used, info.total);
  // A path that cannot be queried gives a record of default values, not an error.
  EXPECT_EQ(commands::disk_info((dir.path() / "missing").string(), platform::host_file_system()), commands::DiskInfo{});
  // A C call would stop at the NUL and report on the existing folder, so the whole path must be
  // turned down.
  EXPECT_EQ(commands::disk_info(dir.path().string() + std::string(1, '\0') + "x", platform::host_file_system()),
            commands::DiskInfo{});
  EXPECT_EQ(common::dump_json(common::Json(commands::DiskInfo{3, 2, 1})), R"({"total":3,"used":2,"available":1})");
}

TEST(DiskInfo, DirectTextIsTheTreeDumpByteForByte) {
  testsupport::expect_direct_text_is_tree_dump(commands::DiskInfo{1, 2, 3});
}

}  // namespace
