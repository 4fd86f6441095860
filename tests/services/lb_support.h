#pragma once
// Shared helpers for the leaderboard service tests: temp folders, a service started
// in-process, plain GETs with cpp-httplib, and the service executable as a child.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "services/leaderboard/server.h"

namespace qh::lb::test {

inline const std::string kPriv{kDefaultPrivateCode};
inline const std::string kPub{kDefaultPublicCode};

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Reply {
  int status = -1;  // -1: no reply (network error)
  std::string body;
};

// Sends the path exactly as given (no client-side escaping).
Reply Get(int port, const std::string& path);

// The game's escaping: ASCII letters and digits as they are, every other byte %XX.
std::string Escape(std::string_view utf8);
std::string AddPath(std::string_view name, long long score, long long seconds = 0,
                    const std::string& code = kPriv);
std::string FetchPath(const std::string& code = kPub);

struct Row {
  std::string name;
  long long score;
  long long seconds;
  bool operator==(const Row&) const = default;
};
// Reads a fetch reply; the single-object form comes back as a one-row list.
std::vector<Row> Rows(const std::string& body);
std::vector<Row> Board(int port);

// The value of one series in a Prometheus text page ("name" or "name{labels}" as the
// service writes it); -1 when it is not there.
double MetricValue(const std::string& page, const std::string& series);
// GET /metrics; -1 for a series it lacks or when there is no page.
double Metric(int port, const std::string& series);

// A service on 127.0.0.1, a free port, with its data in a temp folder (and its board in
// the store at that address, when one is given).
class LiveService {
 public:
  explicit LiveService(const std::filesystem::path& dir, int capacity = 0, const std::string& store = "");
  // Any other settings: `tune` changes the test's config before the start.
  LiveService(const std::filesystem::path& dir, const std::function<void(ServiceConfig&)>& tune);
  ~LiveService();
  void Restart();
  int port() const { return service_->port(); }
  Service& service() { return *service_; }
  std::vector<std::string> log() const;

 private:
  struct LogLines {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  ServiceConfig config_;
  std::unique_ptr<Service> service_;
  std::shared_ptr<LogLines> log_;
};

// The real executable as a child process, read until it prints its address.
class ChildService {
 public:
  ChildService(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});
  ~ChildService();
  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Sends sig and waits; returns the raw waitpid status.
  int Signal(int sig);
  const std::string& stdout_text() const { return out_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string out_;
};

// Runs the executable to its end and collects stdout+stderr and the exit code.
struct RunResult {
  int exit_code = -1;
  std::string output;
};
RunResult RunToEnd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

}  // namespace qh::lb::test
