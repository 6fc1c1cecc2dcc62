/*
 * Checks the JSON that tells the page about a file drag; without paths the page still gets an
 * empty array, not null.
 */
#include "shell_core/dropped_files.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

TEST(DroppedFiles, TellsThePageThePhasePositionAndPaths) {
  EXPECT_EQ(file_drag_payload("drop", 10, 20, {"/a b", "/c"}),
            (common::Json{{"phase", "drop"}, {"x", 10}, {"y", 20}, {"paths", {"/a b", "/c"}}}));
  EXPECT_EQ(file_drag_payload("leave", 0, 0),
            (common::Json{{"phase", "leave"}, {"x", 0}, {"y", 0}, {"paths", common::Json::array()}}));
}

}  // namespace
}  // namespace shell_core
