#pragma once
// How many CPUs this process may keep busy: the CPUs its affinity mask allows (taskset,
// a container's cpuset), lowered by a cgroup CPU quota where one is set (a container's
// CPU limit). The machine's core count says nothing of either.

#include <filesystem>
#include <string_view>

namespace qh::lb {

int UsableCpus();

// The CPUs a cgroup quota allows (1.5 for "150000 100000"), the tightest of the cgroup
// and its parents; 0 when none is set. `cgroup_root` is where the hierarchy is mounted
// (/sys/fs/cgroup), `self_cgroup` the text of /proc/self/cgroup. Both cgroup versions.
double CgroupCpuLimit(const std::filesystem::path& cgroup_root, std::string_view self_cgroup);

}  // namespace qh::lb
