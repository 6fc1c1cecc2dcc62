// Progress of a classification run and its `classify-progress` event payload.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>

#include "common/json_record.h"

namespace ai_classify {

inline constexpr const char* kClassifyProgressEvent = "classify-progress";
inline constexpr std::string_view kPhaseExtract = "extract";
inline constexpr std::string_view kPhaseEncode = "encode";

// (processed, total, phase). "extract" reports come from worker threads, possibly out of order.
using ProgressFn = std::function<void(std::uint64_t processed, std::uint64_t total, std::string_view phase)>;

struct ClassifyProgressPayload {
  std::uint64_t processed = 0;
  std::uint64_t total = 0;
  std::string phase;  // "extract" or "encode"
};

}  // namespace ai_classify

template <>
struct common::JsonRecord<ai_classify::ClassifyProgressPayload> {
  using P = ai_classify::ClassifyProgressPayload;
  static constexpr std::string_view name = "struct ClassifyProgressPayload";
  static constexpr auto fields = std::tuple{common::required("processed", &P::processed),
                                            common::required("total", &P::total), common::required("phase", &P::phase)};
};
