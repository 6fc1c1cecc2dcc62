/*
 * Checks how the number of usable threads is worked out from cgroup CPU quotas and the affinity
 * mask. Quota texts are parsed into a number of cores, the process's cgroup path is mapped through
 * the mount table to a folder, the tightest quota found on the way up is kept, and that limit then
 * caps the affinity count. The CgroupLimits tests run on literal texts and a table of files, so
 * the host's own cgroups do not matter. The last two tests ask the running system and therefore
 * check bounds or a mask they set themselves.
 */
#include "platform/available_parallelism.h"

#include <sched.h>

#include <map>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(CgroupLimits, CpuMaxAndCfsQuotaTexts) {
  struct Case {
    const char* content;
    std::optional<double> cores;
  };
  // The text is quota then period, and the limit is their quotient: 250000 / 100000 gives 2.5
  // cores. The word max, a zero period, a missing or extra field and a negative quota all give no
  // limit, so a malformed file never restricts the process.
  const Case cpu_max[] = {
      {"max 100000\n", std::nullopt},
      {"50000 100000\n", 0.5},
      {"250000 100000", 2.5},
      {"200000 0\n", std::nullopt},
      {"", std::nullopt},
      {"max", std::nullopt},
      {"abc 100000", std::nullopt},
      {"100000 100000 7", std::nullopt},
      {"-5 100000", std::nullopt},
  };
  for (const auto& c : cpu_max) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(parse_cpu_max(c.content), c.cores);
  }
  struct QuotaCase {
    const char* quota;
    const char* period;
    std::optional<double> cores;
  };
  // Version 1 keeps quota and period in two files, so either text can be bad on its own. A quota
  // of -1 means unlimited, and 150000 / 100000 gives 1.5.
  const QuotaCase v1[] = {
      {"-1\n", "100000\n", std::nullopt}, {"150000\n", "100000\n", 1.5}, {"50000", "100000", 0.5},
      {"150000", "0", std::nullopt},      {"x", "100000", std::nullopt}, {"150000", "", std::nullopt},
  };
  for (const auto& c : v1) {
    SCOPED_TRACE(std::string(c.quota) + " / " + c.period);
    EXPECT_EQ(parse_cfs_quota(c.quota, c.period), c.cores);
  }
}

TEST(CgroupLimits, MembershipAndMountsAreFoundInTheirFiles) {
  // The cpu controller has to be found inside a comma-separated list and matched as a whole name,
  // as cpuset and cpuacct begin with the same letters. The entry with an empty controller list is
  // the version 2 one.
  const auto hybrid = parse_proc_cgroup(
      "12:pids:/user.slice\n4:cpu,cpuacct:/docker/abc\n2:cpuset:/\n0::/user.slice/app.scope\n");
  EXPECT_EQ(hybrid.cpu, "/docker/abc");
  EXPECT_EQ(hybrid.unified, "/user.slice/app.scope");
  const auto unified_only = parse_proc_cgroup("0::/\n");
  EXPECT_EQ(unified_only.unified, "/");
  EXPECT_FALSE(unified_only.cpu);
  EXPECT_FALSE(parse_proc_cgroup("garbage\n3:cpuacct:/x\n").cpu);

  // Optional fields such as shared:9 may stand before the lone dash, so the file system type can
  // only be located after it. The later cpuacct mount must not replace the cpu one, and \040 is
  // the octal escape for a space in a mount point.
  const auto mounts = parse_cgroup_mounts(
      "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
      "33 32 0:30 /docker/abc /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
      "34 32 0:31 / /sys/fs/cgroup/cpuacct rw,relatime - cgroup cgroup rw,cpuacct\n"
      "42 32 0:39 / /sys/fs/my\\040cgroup rw,relatime - cgroup2 cgroup2 rw,nsdelegate\n");
  ASSERT_TRUE(mounts.cpu);
  EXPECT_EQ(mounts.cpu->root, "/docker/abc");
  EXPECT_EQ(mounts.cpu->mount_point, "/sys/fs/cgroup/cpu,cpuacct");
  ASSERT_TRUE(mounts.unified);
  EXPECT_EQ(mounts.unified->mount_point, "/sys/fs/my cgroup");
  EXPECT_FALSE(parse_cgroup_mounts("1 2 0:1 / /proc rw - proc proc rw\n").unified);
}

TEST(CgroupLimits, FolderOfAPathUnderAMount) {
  struct Case {
    CgroupMount mount;
    const char* path;
    std::optional<std::string> folder;
  };
  // The mount's root is taken off the front of the path and the rest is appended to the mount
  // point: /docker/abc/inner under root /docker/abc leaves /inner. The prefix must end at a
  // component boundary, which rules out /docker/abcdef, and a path with .. gives no folder as it
  // could climb out of the mount.
  const Case cases[] = {
      {{"/", "/sys/fs/cgroup"}, "/", "/sys/fs/cgroup"},
      {{"/", "/sys/fs/cgroup"}, "/user.slice/a.scope", "/sys/fs/cgroup/user.slice/a.scope"},
      {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/docker/abc", "/sys/fs/cgroup/cpu"},
      {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/docker/abc/inner", "/sys/fs/cgroup/cpu/inner"},
      {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/docker/abcdef", std::nullopt},
      {{"/docker/abc", "/sys/fs/cgroup/cpu"}, "/other", std::nullopt},
      {{"/", "/sys/fs/cgroup"}, "/a/../../etc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(cgroup_folder(c.mount, c.path), c.folder);
  }
}

// The tightest limit of the whole hierarchy, read from a table of files.
TEST(CgroupLimits, TheTightestLimitOfEveryLevelAndBothVersionsApplies) {
  const std::string v2_mount = "30 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
  const std::string v1_mount = "33 1 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n";
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::optional<double> limit;
  };
  // In the parent case the app itself is unlimited, but box allows 150000 / 100000, so 1.5 applies
  // to everything below it. In the mixed case version 2 has no cpu.max in the table and the
  // version 1 quota of 200000 / 100000 decides.
  const Case cases[] = {
      {"no limit anywhere",
       {{"/proc/self/cgroup", "0::/app\n"},
        {"/proc/self/mountinfo", v2_mount},
        {"/sys/fs/cgroup/app/cpu.max", "max 100000\n"}},
       std::nullopt},
      {"own limit",
       {{"/proc/self/cgroup", "0::/app\n"},
        {"/proc/self/mountinfo", v2_mount},
        {"/sys/fs/cgroup/app/cpu.max", "300000 100000\n"}},
       3.0},
      {"a parent's tighter limit",
       {{"/proc/self/cgroup", "0::/box/app\n"},
        {"/proc/self/mountinfo", v2_mount},
        {"/sys/fs/cgroup/box/app/cpu.max", "max 100000\n"},
        {"/sys/fs/cgroup/box/cpu.max", "150000 100000\n"}},
       1.5},
      {"v1 quota beside an unlimited v2",
       {{"/proc/self/cgroup", "4:cpu:/job\n0::/\n"},
        {"/proc/self/mountinfo", v2_mount + v1_mount},
        {"/sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "200000\n"},
        {"/sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000\n"}},
       2.0},
      {"v1 unlimited",
       {{"/proc/self/cgroup", "4:cpu:/\n"},
        {"/proc/self/mountinfo", v1_mount},
        {"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"no proc files", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A path missing from the table reads as nullopt, like a file that is not there, so a level
    // without a quota file must count as unlimited.
    const auto read = [&](const std::string& path) -> std::optional<std::string> {
      const auto it = c.files.find(path);
      if (it == c.files.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(cgroup_cpu_limit(read), c.limit);
  }
}

TEST(AvailableParallelism, AffinityCappedByTheLimitRoundedDown) {
  struct Case {
    unsigned affinity;
    std::optional<double> limit;
    unsigned threads;
  };
  // A limit of 2.5 rounds down to 2, while 0.3 would round to 0 and is raised to 1. A limit above
  // the affinity changes nothing. An affinity of 0 does not cap the limit, so 3.0 gives 3, and
  // with no limit either the result stays 0.
  const Case cases[] = {
      {8, std::nullopt, 8}, {8, 2.5, 2}, {8, 0.3, 1}, {2, 6.0, 2}, {0, std::nullopt, 0}, {0, 3.0, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(combine_parallelism(c.affinity, c.limit), c.threads) << c.affinity;
  }
}

TEST(AvailableParallelism, TheProcessSeesAtLeastOneCpuAndNoMoreThanItsMask) {
  const unsigned mask = affinity_cpu_count();
  ASSERT_GE(mask, 1u);
  const unsigned available = available_parallelism();
  EXPECT_GE(available, 1u);
  EXPECT_LE(available, mask);
}

// A thread pinned to one CPU has a parallelism of one, whatever the machine has.
TEST(AvailableParallelism, FollowsTheAffinityMask) {
  // Stays 0 if an assertion ends the thread's function early, so the final check fails as well. A
  // quota cannot change the expected 1, since the result is never rounded below one.
  unsigned seen = 0;
  std::thread pinned([&] {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    // CPU 0 may lie outside the allowed mask, so the first CPU that is in it is chosen.
    int first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // A pid of 0 means the calling thread, so the mask of the thread running the tests is left
    // alone.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    seen = available_parallelism();
  });
  pinned.join();
  EXPECT_EQ(seen, 1u);
}

}  // namespace
