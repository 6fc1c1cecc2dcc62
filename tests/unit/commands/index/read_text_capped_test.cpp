/*
 * Pins how read_text_capped turns a file into text: invalid bytes are replaced, long text is cut,
 * and blank or missing files give no value.
 */
#include "commands/index/read_text_capped.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace {

TEST(ReadTextCapped, BoundsDecodesAndDropsBlankText) {
  testsupport::TempDir dir;
  const auto p = dir.path() / "f.txt";
  // The literal is split because c is a hex digit and would otherwise extend the \xFF escape.
  testsupport::write_file(p,
                          "ab\xFF"
                          "c");
  EXPECT_EQ(commands::read_text_capped(p, platform::host_file_system()), std::optional<std::string>("ab\xEF\xBF\xBD"
                                                                                                    "c"));
  testsupport::write_file(p, " \n\t ");
  EXPECT_EQ(commands::read_text_capped(p, platform::host_file_system()), std::nullopt);
  // One character over the limit, so exactly one is dropped.
  testsupport::write_file(p, std::string(100'001, 'x'));
  EXPECT_EQ(commands::read_text_capped(p, platform::host_file_system())->size(), 100'000u);
  // Text behind 4 MiB of spaces is not reached, so the file counts as blank.
  testsupport::write_file(p, std::string(4'194'304, ' ') + "late");
  EXPECT_EQ(commands::read_text_capped(p, platform::host_file_system()), std::nullopt);
  EXPECT_EQ(commands::read_text_capped(dir.path() / "missing.txt", platform::host_file_system()), std::nullopt);
}

}  // namespace
