#include "commands/zip/export_encrypted_zip.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_sink.h"
#include "support/temp_home.h"

namespace {

using Sent = std::vector<std::pair<std::string, std::string>>;

// The body reports to the sink it is given: no host is needed to see its progress.
TEST(BuildEncryptedZip, ReportsItsProgressToARecordingSink) {
  testsupport::TempDir dir;
  for (int i = 0; i < 44; ++i) testsupport::write_file(dir.path() / "Docs" / ("f" + std::to_string(i)), "x");
  testsupport::RecordingSink sink;
  const auto built = commands::build_encrypted_zip({(dir.path() / "Docs").string()}, "Secret-pass9",
                                                   dir.path() / "out.zip", sink, platform::host_file_system());
  ASSERT_TRUE(built) << built.error();
  // The folder and its 44 files: after every 20th item and after the last.
  EXPECT_EQ(sink.texts(), (Sent{{"enc-zip-progress", R"({"done":20,"total":45})"},
                                {"enc-zip-progress", R"({"done":40,"total":45})"},
                                {"enc-zip-progress", R"({"done":45,"total":45})"}}));
}

}  // namespace
