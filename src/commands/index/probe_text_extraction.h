// Command `probe_text_extraction` (async, on the blocking pool): which extraction method gives
// how much text for one file. Not called by the front end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/json_record.h"
#include "platform/file_ops_fwd.h"

namespace commands {

struct TextExtractionProbe {
  std::string source;          // the text's source label, or "none"
  std::uint64_t text_len = 0;  // characters
  std::string preview;         // the first 300 characters
};

// Extracts the text of `path` with the PDF helper at `tool` (none: PDFs give no text).
TextExtractionProbe probe_text_extraction(const std::filesystem::path& path,
                                          const std::optional<std::filesystem::path>& tool,
                                          platform::FileSystem& files);

}  // namespace commands

template <>
struct common::JsonRecord<commands::TextExtractionProbe> {
  static constexpr std::string_view name = "struct TextExtractionProbe";
  static constexpr auto fields = std::tuple{common::required("source", &commands::TextExtractionProbe::source),
                                            common::required("text_len", &commands::TextExtractionProbe::text_len),
                                            common::required("preview", &commands::TextExtractionProbe::preview)};
};
