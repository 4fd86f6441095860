#include "pg_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <pqxx/pqxx>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "services/leaderboard/postgres_opener.h"

namespace qh::lb::test {

namespace {

// The service tests open postgres:// stores in process, as the standalone service does.
[[maybe_unused]] const bool kPostgresReachable = (UsePostgres(), true);

std::string FindPgBin() {
  std::error_code ec;
  std::string best;
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    std::string bin = (e.path() / "bin").string();
    if (std::filesystem::exists(bin + "/initdb") && bin > best) best = bin;
  }
  return best;
}

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

// Runs argv as the postgres user when we are root; output to log_path.
pid_t SpawnAsPg(const std::vector<std::string>& args, const std::string& log_path) {
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  const passwd* pg = geteuid() == 0 ? getpwnam("postgres") : nullptr;
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    if (pg && (setgid(pg->pw_gid) != 0 || setuid(pg->pw_uid) != 0)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

std::unique_ptr<PgServer> PgServer::Start(std::string* why) {
  std::unique_ptr<PgServer> pg(new PgServer);
  pg->bin_ = FindPgBin();
  if (pg->bin_.empty()) {
    *why = "PostgreSQL is not installed (scripts/setup installs it); skipping";
    return nullptr;
  }
  if (geteuid() == 0) {
    const passwd* user = getpwnam("postgres");
    if (!user || chown(pg->dir_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
      *why = "running as root and there is no postgres user to run PostgreSQL as";
      return nullptr;
    }
  }
  std::string log = (pg->dir_.path() / "server.log").string();
  pid_t init = SpawnAsPg({pg->bin_ + "/initdb", "-D", (pg->dir_.path() / "data").string(), "-U", "qh", "-A", "trust",
                          "-E", "UTF8", "--locale=C", "--no-sync"},
                         log);
  int status = 0;
  waitpid(init, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "initdb failed; see " + log;
    return nullptr;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    pg->port_ = FreePort();
    if (pg->Launch(why)) return pg;
  }
  return nullptr;
}

bool PgServer::Launch(std::string* why) {
  std::string data = (dir_.path() / "data").string();
  std::filesystem::remove(data + "/postmaster.pid");  // left by nobody but us
  // fsync off: the tests kill processes, never the machine, and it keeps them quick.
  pid_ = SpawnAsPg({bin_ + "/postgres", "-D", data, "-p", std::to_string(port_), "-k", dir_.path().string(), "-c",
                    "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "max_connections=40"},
                   (dir_.path() / "server.log").string());
  // The server writes "ready" on the eighth line of postmaster.pid once it takes connections.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      *why = "the PostgreSQL server ended at start; see " + (dir_.path() / "server.log").string();
      return false;
    }
    std::ifstream f(data + "/postmaster.pid");
    std::string line;
    for (int i = 0; i < 8 && std::getline(f, line); ++i) {
    }
    if (line.starts_with("ready")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  *why = "the PostgreSQL server did not get ready";
  return false;
}

void PgServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGINT);  // fast shutdown: ends sessions, checkpoints, exits
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

namespace {

// The server's main process and every process it started (one per session and its
// helpers), read from /proc.
std::vector<pid_t> ServerProcesses(pid_t main) {
  std::vector<pid_t> pids{main};
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...; comm may hold spaces, so read after its last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == main) pids.push_back(std::stoi(e.path().filename().string()));
  }
  return pids;
}

}  // namespace

void PgServer::Freeze() {
  if (pid_ <= 0) return;
  for (pid_t p : ServerProcesses(pid_)) kill(p, SIGSTOP);
}

void PgServer::Thaw() {
  if (pid_ <= 0) return;
  for (pid_t p : ServerProcesses(pid_)) kill(p, SIGCONT);
}

PgServer::~PgServer() {
  Thaw();  // a frozen server would never take the fast shutdown
  Stop();
}

std::string PgServer::address() const { return address_as("qh"); }

std::string PgServer::address_as(const std::string& role) const {
  return "postgres://" + role + "@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

bool PgServer::Exec(const std::string& sql, std::string* why) const {
  try {
    pqxx::connection c(address());
    pqxx::nontransaction n(c);
    n.exec(sql);
    return true;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
}

bool PgServer::Restart(std::string* why) {
  Stop();
  return Launch(why);
}

}  // namespace qh::lb::test
