/*
 * Runs the PDF helper with the file path and a page limit as arguments and takes its standard
 * output as the text.
 */
#include "text_extract/pdfglean_run.h"

#include "common/text.h"
#include "text_extract/run_cmd.h"

namespace text_extract {
namespace {

constexpr std::uint64_t kPdfgleanTimeoutSecs = 20;
constexpr const char* kPageLimit = "20";

}  // namespace

std::optional<std::string> pdfglean_via_tool(const std::filesystem::path& tool, const std::filesystem::path& pdf,
                                             platform::FileSystem& files) {
  const Command command{tool.string(), {pdf.string(), kPageLimit}};
  const auto ran = run_cmd_with_timeout(command, kPdfgleanTimeoutSecs, files);
  // A child ended by a signal has no exit code, which also counts as failure.
  if (!ran || !ran->succeeded()) return std::nullopt;
  return common::lossy_utf8(ran->out);
}

}  // namespace text_extract
