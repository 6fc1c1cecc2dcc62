// The payload of the build's `index-progress` event.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "common/json_record.h"

namespace commands {

// Defines the name and the content of the build's progress messages and maps the content to JSON
// fields. The build fills one payload per event and turns it into a record through the field list
// below.
inline constexpr const char* kIndexProgressEvent = "index-progress";

// The build fills this by position, so a changed order must be followed there; swapped counters
// would still compile.
struct IndexProgressPayload {
  std::uint64_t processed = 0;
  // 0 while the walk is running, when the number of files is not known yet.
  std::uint64_t total = 0;
  std::uint64_t file_count = 0;
  std::uint64_t chunk_count = 0;
  std::uint64_t errors = 0;
  double elapsed_secs = 0.0;
  double estimated_remaining_secs = 0.0;  // no estimate is made
  std::string phase;                      // "scan", "metadata", "native" or "fulltext"
};

}  // namespace commands

template <>
struct common::JsonRecord<commands::IndexProgressPayload> {
  using P = commands::IndexProgressPayload;
  static constexpr std::string_view name = "struct IndexProgressPayload";
  // The strings are the field names of the record. A new member has to be added here as well to
  // become part of it.
  static constexpr auto fields = std::tuple{common::required("processed", &P::processed),
                                            common::required("total", &P::total),
                                            common::required("file_count", &P::file_count),
                                            common::required("chunk_count", &P::chunk_count),
                                            common::required("errors", &P::errors),
                                            common::required("elapsed_secs", &P::elapsed_secs),
                                            common::required("estimated_remaining_secs", &P::estimated_remaining_secs),
                                            common::required("phase", &P::phase)};
};
