/*
 * Runs text extraction on one file and reports where the text came from, how long it is and how it
 * begins; a file without text gives a normal answer with the label "none", not an error.
 */
#include "commands/index/probe_text_extraction.h"

#include "common/text.h"
#include "common/utf8.h"
#include "text_extract/extract.h"

namespace commands {
namespace {

constexpr std::size_t kPreviewChars = 300;

// The first `count` characters of valid UTF-8 text.
std::string first_chars(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size() && seen < count; ++seen) {
    // `end` counts bytes and `seen` characters, so the cut stays on a character boundary: "héllo"
    // with count 2 steps 1 and 2 bytes and ends at 3.
    end += common::utf8::step(text, end, common::utf8::Invalid::ReplaceSubpart).length;
  }
  return text.substr(0, end);
}

}  // namespace

TextExtractionProbe probe_text_extraction(const std::filesystem::path& path,
                                          const std::optional<std::filesystem::path>& tool,
                                          platform::FileSystem& files) {
  const auto extracted = text_extract::extract_text(path, tool, files);
  if (!extracted) return {"none", 0, ""};
  const auto& [text, source] = *extracted;
  return {std::string(text_extract::text_source_label(source)), common::char_count(text),
          first_chars(text, kPreviewChars)};
}

}  // namespace commands
