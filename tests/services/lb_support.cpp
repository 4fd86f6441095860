/*
 * Runs the leaderboard service for tests in two ways, as an object inside the test process or as a
 * child process of the built binary, and talks to it over loopback HTTP. Path builders turn names
 * and scores into request paths, and parsers turn the replies back into rows or metric values. The
 * in-process form keeps its log in a buffer guarded by a mutex that carries over restarts. The
 * child form learns its port from the first line the binary prints.
 */
#include "lb_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace qh::lb::test {

TempDir::TempDir() {
  // mkdtemp writes the unique name over the X's in place, so it needs this writable string; path_
  // is taken only afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "qh-lb-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Reply Get(int port, const std::string& path) {
  httplib::Client cli("127.0.0.1", port);
  // Paths arrive already escaped. Encoding them again would turn "%20" into "%2520".
  cli.set_url_encode(false);
  cli.set_connection_timeout(5);
  cli.set_read_timeout(10);
  Reply r;
  if (auto res = cli.Get(path)) {
    r.status = res->status;
    r.body = res->body;
  }
  return r;
}

std::string Escape(std::string_view utf8) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : utf8) {
    // Where char is signed, bytes from 0x80 up are negative and would index outside hex. As
    // unsigned, "汉" (E6 B1 89) becomes "%E6%B1%89".
    auto b = static_cast<unsigned char>(c);
    // Even "-", "." and "/" are escaped, so a name with a slash stays one path segment.
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
      out.push_back(c);
    } else {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

std::string AddPath(std::string_view name, long long score, long long seconds, const std::string& code) {
  return "/lb/" + code + "/add/" + Escape(name) + "/" + std::to_string(score) + "/" + std::to_string(seconds);
}

std::string FetchPath(const std::string& code) { return "/lb/" + code + "/json"; }

std::vector<Row> Rows(const std::string& body) {
  auto doc = nlohmann::json::parse(body);
  const auto& board = doc.at("dreamlo").at("leaderboard");
  std::vector<Row> rows;
  // The board has three shapes: null when empty, a single object for one entry, and an array for
  // more.
  if (board.is_null()) return rows;
  const auto& entry = board.at("entry");
  auto read = [&](const nlohmann::json& e) {
    // Score and seconds are JSON strings in the reply; a bare number would make get throw.
    rows.push_back({e.at("name").get<std::string>(), std::stoll(e.at("score").get<std::string>()),
                    std::stoll(e.at("seconds").get<std::string>())});
  };
  if (entry.is_array()) {
    for (const auto& e : entry) read(e);
  } else {
    read(entry);
  }
  return rows;
}

std::vector<Row> Board(int port) {
  Reply r = Get(port, FetchPath());
  if (r.status != 200) throw std::runtime_error("fetch failed: " + std::to_string(r.status) + " " + r.body);
  return Rows(r.body);
}

double MetricValue(const std::string& page, const std::string& series) {
  // The trailing space makes the whole series name match: "adds" does not pick up a line that
  // starts with "adds_total". Comparing only at line starts also skips comment lines.
  const std::string start = series + " ";
  for (std::size_t at = 0; at < page.size();) {
    std::size_t end = page.find('\n', at);
    if (end == std::string::npos) end = page.size();
    if (page.compare(at, start.size(), start) == 0) return std::stod(page.substr(at + start.size(), end - at));
    at = end + 1;
  }
  return -1;
}

double Metric(int port, const std::string& series) {
  Reply r = Get(port, "/metrics");
  return r.status == 200 ? MetricValue(r.body, series) : -1;
}

LiveService::LiveService(const std::filesystem::path& dir, int capacity, const std::string& store)
    : LiveService(dir, [&](ServiceConfig& c) {
        c.capacity = capacity;
        c.store = store;
      }) {}

LiveService::LiveService(const std::filesystem::path& dir, const std::function<void(ServiceConfig&)>& tune)
    : log_(std::make_shared<LogLines>()) {
  // These defaults are set before tune runs, so a caller can override each of them, the log sink
  // included.
  config_.data_dir = dir;
  config_.capacity = 0;
  config_.threads = 16;
  // The sink holds its own share of the buffer and no pointer to this object, so the buffer lives
  // as long as the callback does.
  auto log = log_;
  config_.log = [log](std::string_view line) {
    std::lock_guard lock(log->mutex);
    log->lines.emplace_back(line);
  };
  tune(config_);
  Restart();
}

LiveService::~LiveService() { service_.reset(); }

void LiveService::Restart() {
  // The old service is gone before the new one is built. Assigning directly would leave both alive
  // on the same data folder for a moment.
  service_.reset();
  service_ = std::make_unique<Service>(config_);
  std::string error;
  if (!service_->Start(&error)) throw std::runtime_error("service did not start: " + error);
}

std::vector<std::string> LiveService::log() const {
  // Returns a copy made under the lock, since service threads may append at the same time.
  std::lock_guard lock(log_->mutex);
  return log_->lines;
}

namespace {

std::vector<std::string> ChildEnv(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view kv = *e;
    // Codes of the developer's shell must not leak into the tests.
    if (kv.starts_with("QUICKHANDS_LB_")) continue;
    env.emplace_back(kv);
  }
  // Added after the filter, so a test can still pass codes of its own.
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, int out_fd,
            bool merge_stderr) {
  std::vector<std::string> argv_s{QH_LEADERBOARD_BIN};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<std::string> env_s = ChildEnv(env);
  std::vector<char*> argv, envp;
  // The pointers lead into argv_s and env_s, which must not change from here on. All of it is
  // built before fork, because in a process with threads the child should not allocate memory
  // before execve.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // dup2 clears close-on-exec on the copy, so the output survives execve while the original pipe
    // ends close.
    dup2(out_fd, 1);
    if (merge_stderr) {
      dup2(out_fd, 2);
    } else {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
    }
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and buffered output inherited from the test process.
    _exit(127);
  }
  return pid;
}

// Reads what is there within the deadline; false at end of file.
bool ReadSome(int fd, std::string* out, std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Also keeps a negative timeout from poll, which would wait without end. Callers get false for a
  // timeout or an error as well as for end of file.
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n <= 0) return false;
  out->append(buf, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

ChildService::ChildService(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = Spawn(args, env, fds[1], false);
  // While the parent held a write end, the child's exit would not show as end of file and the loop
  // would run to its deadline.
  close(fds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (out_.find('\n') == std::string::npos && ReadSome(fds[0], &out_, deadline)) {
  }
  close(fds[0]);
  std::string line = out_.substr(0, out_.find('\n'));
  const std::string prefix = "listening on ";
  auto colon = line.rfind(':');
  if (line.starts_with(prefix) && colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
}

int ChildService::Signal(int sig) {
  if (pid_ <= 0) return -1;
  kill(pid_, sig);
  int status = 0;
  // Waits without a limit, so the signal has to be one that ends the child. The result is the raw
  // wait status, not an exit code.
  waitpid(pid_, &status, 0);
  // Once reaped, the pid may be reused by the system; clearing it stops the destructor from
  // signalling another process.
  pid_ = -1;
  return status;
}

ChildService::~ChildService() {
  if (pid_ > 0) Signal(SIGKILL);
}

RunResult RunToEnd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  RunResult r;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  pid_t pid = Spawn(args, env, fds[1], true);
  close(fds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Output is drained before waiting, as a child that fills the pipe would block and not exit.
  while (ReadSome(fds[0], &r.output, deadline)) {
  }
  close(fds[0]);
  int status = 0;
  // Zero means still running. The wait shares the ten seconds with the read above.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);  // it should have ended by itself; this is the one we started
      waitpid(pid, &status, 0);
      break;
    }
    usleep(10 * 1000);
  }
  // A child ended by a signal, the SIGKILL above included, gives -1.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace qh::lb::test
