#include "commands/index/probe_text_extraction.h"

#include "services/pdfglean_tool.h"
#include "common/text.h"
#include "text_extract/extract.h"

namespace commands {
namespace {

constexpr std::size_t kPreviewChars = 300;

// The first `count` characters of valid UTF-8 text.
std::string first_chars(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return text.substr(0, end);
}

}  // namespace

TextExtractionProbe probe_text(const std::filesystem::path& path, const std::optional<std::filesystem::path>& tool,
                               platform::FileSystem& files) {
  const auto extracted = text_extract::extract_text(path, tool, files);
  if (!extracted) return {"none", 0, ""};
  const auto& [text, source] = *extracted;
  return {std::string(text_extract::text_source_label(source)), common::char_count(text),
          first_chars(text, kPreviewChars)};
}

TextExtractionProbe probe_text_extraction(app::AppHandle& app, const std::string& path, platform::FileSystem& files) {
  return probe_text(path, pdfglean_tool_path(app), files);
}

}  // namespace commands
