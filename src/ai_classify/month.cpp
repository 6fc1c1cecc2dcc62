#include "ai_classify/month.h"
#include "platform/file_ops.h"

#include <ctime>

#include <fmt/format.h>

namespace ai_classify {
namespace {

constexpr std::string_view kEpochMonth = "197001";
constexpr int kLastCalendarYear = 262143;  // the calendar's range ends here

}  // namespace

std::string month_text_of_seconds(std::int64_t seconds) {
  if (seconds <= 0) return std::string(kUnknownDate);
  const auto t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // A time the calendar cannot hold counts as the epoch.
  if (gmtime_r(&t, &utc) == nullptr) return std::string(kEpochMonth);
  const long year = static_cast<long>(utc.tm_year) + 1900;
  if (year > kLastCalendarYear) return std::string(kEpochMonth);
  // Years past 9999 carry a sign, as the calendar writes them.
  return year > 9999 ? fmt::format("+{}{:02}", year, utc.tm_mon + 1) : fmt::format("{:04}{:02}", year, utc.tm_mon + 1);
}

std::string month_text(const std::filesystem::path& path, platform::FileSystem& files) {
  auto info = files.status(path, true);
  if (!info) return std::string(kUnknownDate);
  return month_text_of_seconds(static_cast<std::int64_t>(info->st_mtim.tv_sec));
}

}  // namespace ai_classify
