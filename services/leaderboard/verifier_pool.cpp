/*
 * Feeds queued replays to child processes and turns the way each process ends into a result.
 * Submit queues a job, a pool thread in Loop takes it, Run spawns the command, writes the replay
 * to its input and reads its answer, and the job's done gets the outcome. The mutex covers the
 * queue and the stopping flag, and is released while a check or its callback runs. Jobs still
 * waiting at shutdown are answered by the destructor.
 */
#include "services/leaderboard/verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

extern char** environ;

namespace qh::lb {
namespace {

// Wall time a check may take beyond its CPU limit (start-up, a busy machine).
constexpr double kWallSlack = 5.0;

VerifierResult Failed(std::string why) { return {VerifierResult::Kind::Failed, 0, 0, std::move(why)}; }

// Writes everything, or false (the process went away).
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

VerifierPool::VerifierPool(std::filesystem::path command, int processes, std::size_t maxQueued)
    : command_(std::move(command)), max_queued_(maxQueued) {
  // A check that dies while its replay is written must not take the service with it.
  signal(SIGPIPE, SIG_IGN);
  // At least one thread, since with none a queued job would never run.
  for (int i = 0; i < std::max(1, processes); ++i) threads_.emplace_back([this] { Loop(); });
}

// Takes the waiting jobs out under the lock, lets running checks finish, and only then reports the
// rest as Failed on the destroying thread. Whatever the callbacks use must therefore outlive the
// pool.
VerifierPool::~VerifierPool() {
  std::deque<VerifierJob> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    left.swap(queue_);
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  for (auto& job : left) job.done(Failed("the service is stopping"));
}

// The bound counts waiting jobs, not those being checked: with 2 threads busy and a limit of 8, 10
// jobs can be in hand.
bool VerifierPool::Submit(VerifierJob job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= max_queued_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

std::size_t VerifierPool::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void VerifierPool::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    VerifierJob job = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked so that other threads can take jobs meanwhile, and so that done may itself call
    // Submit or queued.
    lock.unlock();
    const VerifierResult result = Run(command_, job.replay, job.cpuSeconds);
    job.done(result);
    lock.lock();
  }
}

VerifierResult VerifierPool::Run(const std::filesystem::path& command, const std::string& replay, double cpuSeconds) {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of checks that other threads spawn at the same moment; a
  // stray copy of a write end would hold back the end of input. The dup2 copies on 0 and 1 do not
  // carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0) return Failed("cannot start the check: no pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return Failed("cannot start the check: no pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.3f", cpuSeconds);
  std::string program = command.string();
  std::vector<char*> argv = {program.data(), const_cast<char*>("--verify"), const_cast<char*>("-"),
                             const_cast<char*>("--cpu-limit"), limit, nullptr};
  // The check starts with no signal blocked, whatever the service's threads block.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The child has its own copies. Were out[1] left open here, the read below would never see the
  // end of the output.
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return Failed("cannot start the check: " + program);
  }
  WriteAll(in[1], replay);  // a short write shows as the process's own failure below
  close(in[1]);

  // The one line of the answer, within the wall-clock limit.
  std::string answer;
  // A CPU limit of 1 second gives 6000 ms of wall time from here.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(std::ceil((cpuSeconds + kWallSlack) * 1000)));
  bool timedOut = false;
  char buf[512];
  while (answer.size() < 4096) {
    // Worked out anew each turn, so output that comes in drips does not extend the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the signal, because the SIGKILL sent above would otherwise read as the CPU limit
  // being hit.
  if (timedOut) return Failed("the check took longer than its time limit");
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGXCPU || sig == SIGKILL) return {VerifierResult::Kind::Refused, 0, 0, "out of bounds: over the CPU time allowed"};
    return Failed("the check crashed (signal " + std::to_string(sig) + ")");
  }
  const std::string line = answer.substr(0, answer.find('\n'));
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0) {
    std::istringstream words(line);
    std::string word;
    VerifierResult r{VerifierResult::Kind::Verified, 0, 0, line};
    // For "verified 1200 7" the score is 1200 and the level 7. A missing number or another first
    // word makes the check Failed, even though the process ended with 0.
    if (words >> word >> r.score >> r.level && word == "verified") return r;
    return Failed("the check gave an answer it should not: " + line);
  }
  // Status 1 counts as a refusal only when there is a line to give as the reason.
  if (code == 1 && !line.empty()) return {VerifierResult::Kind::Refused, 0, 0, line};
  return Failed("the check ended with status " + std::to_string(code));
}

}  // namespace qh::lb
