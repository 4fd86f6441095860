// How many threads serve by default: the CPUs the process may use, not the machine's.

#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>

#include "lb_support.h"
#include "services/leaderboard/usable_cpus.h"

namespace qh::lb::test {
namespace {

// Runs the test thread on the first `n` CPUs it may use now, and back on all of them after.
class Affinity {
 public:
  // The mask belongs to the calling thread (pid 0), and threads started later inherit it, so build
  // this before the service under test.
  explicit Affinity(int n) {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t few;
    CPU_ZERO(&few);
    // Picks from the CPUs already allowed instead of 0 to n-1, since the mask may have gaps: with
    // 2, 3 and 5 allowed and n = 2, it takes 2 and 3.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
      if (CPU_ISSET(cpu, &before_)) CPU_SET(cpu, &few), ++taken;
    // With fewer than n CPUs allowed the mask is left as it was and ok() is false, so the caller
    // can skip.
    ok_ = CPU_COUNT(&before_) >= n && sched_setaffinity(0, sizeof few, &few) == 0;
  }
  ~Affinity() { sched_setaffinity(0, sizeof before_, &before_); }
  bool ok() const { return ok_; }

 private:
  cpu_set_t before_;
  bool ok_ = false;
};

bool LogSays(const LiveService& live, const std::string& text) {
  for (const std::string& line : live.log())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ServingThreads, DefaultCountsTheCpusOfTheAffinityMask) {
  for (int cpus : {1, 2}) {
    Affinity affinity(cpus);
    // The skip returns from the test, and the destructor still puts the old mask back.
    if (!affinity.ok()) GTEST_SKIP() << "fewer than " << cpus << " CPUs here";
    // A cgroup quota may lower the count further; this machine's is what it is.
    const int expected = std::min(cpus, UsableCpus());
    // Checked by itself because expected is capped at cpus and would hide a count that ignored the
    // mask.
    EXPECT_LE(UsableCpus(), cpus);
    TempDir dir;
    // Zero threads asks for the default count, which the log line below must then report.
    LiveService live(dir.path(), [](ServiceConfig& c) { c.threads = 0; });
    EXPECT_TRUE(LogSays(live, std::to_string(expected) + (expected == 1 ? " thread serving" : " threads serving")))
        << cpus << " CPUs";
    EXPECT_EQ(Get(live.port(), AddPath("Pinned", cpus)).body, "OK");
  }
}

TEST(ServingThreads, CgroupQuotaIsReadFromEitherVersionAndTheTightestWins) {
  struct File {
    std::string path;
    std::string text;
  };
  // limit is quota divided by period, in CPUs: 150000 over 100000 gives 1.5. Zero stands for no
  // limit, whether the quota is "max", -1, unreadable or absent.
  struct Case {
    std::vector<File> files;
    std::string self;  // /proc/self/cgroup
    double limit;
    const char* why;
  } cases[] = {
      {{{"cpu.max", "max 100000\n"}}, "0::/\n", 0, "version 2, no quota"},
      {{{"cpu.max", "150000 100000\n"}}, "0::/\n", 1.5, "version 2 at the root (a container's view)"},
      {{{"cpu.max", "max 100000\n"}, {"app/cpu.max", "max 100000\n"}, {"app/svc/cpu.max", "200000 100000\n"}},
       "0::/app/svc\n", 2, "version 2, on the process's own cgroup"},
      {{{"app/cpu.max", "50000 100000\n"}, {"app/svc/cpu.max", "400000 100000\n"}}, "0::/app/svc\n", 0.5,
       "version 2, a parent's tighter quota"},
      {{{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}}, "1:cpu:/\n", 0,
       "version 1, no quota"},
      {{{"cpu,cpuacct/docker/c1/cpu.cfs_quota_us", "300000\n"}, {"cpu,cpuacct/docker/c1/cpu.cfs_period_us", "100000\n"}},
       "5:cpuacct,cpu:/docker/c1\n0::/\n", 3, "version 1, both controllers on one mount"},
      {{{"cpu.max", "garbage"}}, "0::/\n", 0, "an unreadable quota is none"},
      {{}, "", 0, "no cgroups at all"},
  };
  // Each case builds its own small cgroup tree in a temp folder, so the result does not depend on
  // the machine's real cgroups.
  for (const auto& c : cases) {
    TempDir root;
    for (const auto& f : c.files) {
      std::filesystem::create_directories((root.path() / f.path).parent_path());
      std::ofstream(root.path() / f.path) << f.text;
    }
    // In the parent case the process's own cgroup allows 4 CPUs and its parent 0.5, so 0.5 must
    // come back.
    EXPECT_DOUBLE_EQ(CgroupCpuLimit(root.path(), c.self), c.limit) << c.why;
  }
}

}  // namespace
}  // namespace qh::lb::test
