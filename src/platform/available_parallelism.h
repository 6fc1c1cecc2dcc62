// How many threads this process can keep busy: the CPUs it may run on (its affinity mask),
// capped by the CPU time its control groups grant (cgroup v2 `cpu.max`, cgroup v1 CFS quota).
// The parsers are pure so that they can be checked against a table of file contents.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// CPUs' worth of time per period from a cgroup v2 `cpu.max` ("50000 100000" gives 0.5);
// none when it is "max", malformed or has a zero period.
std::optional<double> parse_cpu_max(std::string_view content);

// The same from cgroup v1 `cpu.cfs_quota_us` and `cpu.cfs_period_us`; none when the quota
// is -1 (unlimited) or either file is malformed.
std::optional<double> parse_cfs_quota(std::string_view quota, std::string_view period);

// The process's cgroup paths from /proc/self/cgroup: the unified (v2) one ("0::/a/b") and the
// one of the v1 hierarchy that holds the "cpu" controller.
struct CgroupMembership {
  std::optional<std::string> unified;
  std::optional<std::string> cpu;
};
CgroupMembership parse_proc_cgroup(std::string_view content);

// Where a cgroup hierarchy is mounted: its root inside the hierarchy and the mount point.
struct CgroupMount {
  std::string root;
  std::string mount_point;
};
// The cgroup2 mount and the cgroup v1 mount with the "cpu" controller, from /proc/self/mountinfo
// (octal escapes such as \040 decoded).
struct CgroupMounts {
  std::optional<CgroupMount> unified;
  std::optional<CgroupMount> cpu;
};
CgroupMounts parse_cgroup_mounts(std::string_view mountinfo);

// The folder of `cgroup_path` under `mount`, or none when the path lies outside the mount's root.
std::optional<std::string> cgroup_folder(const CgroupMount& mount, std::string_view cgroup_path);

// Reads a small file whole; none when it cannot be read.
using SmallFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The tightest CPU limit of the process's control groups and their ancestors (v2 and v1 alike),
// reading /proc/self/cgroup, /proc/self/mountinfo and the limit files through `read`; none
// when no limit applies or nothing can be read.
std::optional<double> cgroup_cpu_limit(const SmallFileReader& read);

// Threads worth running: the affinity count capped by the limit rounded down (at least 1).
// 0 when the affinity count is unknown (0) and no limit applies.
unsigned combine_parallelism(unsigned affinity_count, std::optional<double> cpu_limit);

// The CPUs in this process's affinity mask; 0 when it cannot be read.
unsigned affinity_cpu_count();

// The parallelism actually available to this process; 0 when it cannot be determined.
// Reads the system each time; any thread.
unsigned available_parallelism();

}  // namespace platform
