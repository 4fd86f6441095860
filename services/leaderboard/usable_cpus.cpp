/*
 * Counts CPUs from two limits: the affinity mask gives a whole number, which the cgroup quota can
 * only lower. Each line of /proc/self/cgroup selects a hierarchy and the quota reader that suits
 * it, and Tightest applies that reader to the cgroup and its ancestors. Throughout, 0 means no
 * limit, so a missing or unreadable quota file counts as unlimited, not as an error.
 */
#include "services/leaderboard/usable_cpus.h"

#include <sched.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace qh::lb {

namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "max 100000" or "150000 100000" (version 2); 0 when there is no quota.
double QuotaV2(const std::filesystem::path& dir) {
  std::istringstream in(ReadText(dir / "cpu.max"));
  std::string quota;
  double period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
  try {
    return std::stod(quota) / period;
  } catch (...) {
    return 0;
  }
}

// cpu.cfs_quota_us of -1 means none (version 1).
double QuotaV1(const std::filesystem::path& dir) {
  std::istringstream quota_in(ReadText(dir / "cpu.cfs_quota_us"));
  std::istringstream period_in(ReadText(dir / "cpu.cfs_period_us"));
  double quota = 0, period = 0;
  if (!(quota_in >> quota) || !(period_in >> period) || quota <= 0 || period <= 0) return 0;
  return quota / period;
}

// The tightest quota of the cgroup at `relative` under `top` and of its parents up to `top`.
template <typename Quota>
double Tightest(const std::filesystem::path& top, const std::filesystem::path& relative, Quota quota) {
  double limit = 0;
  // A parent's quota binds its children too, so for a/b this reads top/a/b, top/a and then top.
  // Each dir is a parent of a path that starts with top, so comparing lengths is enough to stop
  // there.
  for (auto dir = relative.empty() ? top : top / relative;; dir = dir.parent_path()) {
    if (double q = quota(dir); q > 0 && (limit == 0 || q < limit)) limit = q;
    if (dir.string().size() <= top.string().size()) break;
  }
  return limit;
}

}  // namespace

double CgroupCpuLimit(const std::filesystem::path& cgroup_root, std::string_view self_cgroup) {
  double limit = 0;
  auto tighten = [&](double q) {
    if (q > 0 && (limit == 0 || q < limit)) limit = q;
  };
  std::istringstream lines{std::string(self_cgroup)};
  for (std::string line; std::getline(lines, line);) {
    // hierarchy-id:controllers:path
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    // The path is absolute, and joining an absolute path to top would replace top; relative_path
    // drops the leading slash, and "/" becomes empty, meaning top itself.
    const std::filesystem::path relative = std::filesystem::path(path).lexically_normal().relative_path();
    if (controllers.empty()) {
      tighten(Tightest(cgroup_root, relative, QuotaV2));
      continue;
    }
    std::stringstream list(controllers);
    for (std::string c; std::getline(list, c, ',');) {
      // Whole names are compared, so "cpuset" and "cpuacct" do not match.
      if (c != "cpu") continue;
      // Mounted as "cpu,cpuacct" or as "cpu" (often both, one a link to the other).
      for (const char* mount : {"cpu,cpuacct", "cpu"}) {
        const auto top = cgroup_root / mount;
        if (std::filesystem::is_directory(top)) tighten(Tightest(top, relative, QuotaV1));
      }
    }
  }
  return limit;
}

int UsableCpus() {
  int cpus = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t mask;
  CPU_ZERO(&mask);
  // If the call fails, the count from hardware_concurrency stands.
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) cpus = CPU_COUNT(&mask);
  const double quota = CgroupCpuLimit("/sys/fs/cgroup", ReadText("/proc/self/cgroup"));
  // A quota of 1.5 CPUs keeps two threads busy part of the time.
  if (quota > 0) cpus = std::min(cpus, static_cast<int>(std::ceil(quota)));
  // hardware_concurrency may return 0 when it cannot tell, so the result is held to at least 1.
  return std::max(1, cpus);
}

}  // namespace qh::lb
