// The answer the streaming scans share.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "common/json_record.h"

namespace commands {

// The answer of `search_files`, `search_file_content` and `list_files_by_kind`.
struct ScanSummary {
  std::uint64_t total = 0;
  bool cancelled = false;
};
using SearchSummary = ScanSummary;
using ContentSearchSummary = ScanSummary;
using KindFilesSummary = ScanSummary;

}  // namespace commands

template <>
struct common::JsonRecord<commands::ScanSummary> {
  using R = commands::ScanSummary;
  static constexpr std::string_view name = "struct ScanSummary";
  static constexpr auto fields = std::tuple{required("total", &R::total), required("cancelled", &R::cancelled)};
};
