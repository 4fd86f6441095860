#pragma once
// The leaderboard web service: the protocol over HTTP, on a Board, with its health,
// readiness and metrics routes and its log.
//
//   qh::lb::ServiceConfig config;
//   config.data_dir = dir;          // and codes, or LoadServiceConfig(&config, &err)
//   qh::lb::Service service(config);
//   if (!service.Start(&err)) ...;  // listening when it returns
//   ... service.port() ...
//   service.Stop();                 // also done by the destructor

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "services/leaderboard/add_limiter.h"
#include "services/leaderboard/board.h"
#include "services/leaderboard/config.h"
#include "services/leaderboard/http_server.h"
#include "services/leaderboard/log.h"
#include "services/leaderboard/metrics.h"
#include "services/leaderboard/verified_adds.h"
#include "services/leaderboard/verified_records.h"
#include "services/leaderboard/web_root.h"

namespace qh::lb {

class Service {
 public:
  // How long a stop waits for the replies of the requests in flight.
  static constexpr std::chrono::seconds kDrainLimit{10};

  explicit Service(ServiceConfig config);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Opens the log file, the board, and starts listening. False with *error when the
  // config is bad, the board cannot be opened, or the address cannot be bound.
  bool Start(std::string* error);
  // The bound port (the free one picked for port 0); 0 when not running.
  int port() const { return port_; }
  bool running() const { return port_ != 0; }
  // Stops accepting, answers the requests in flight (waiting up to kDrainLimit),
  // commits and answers the adds already taken, closes the board. Idempotent.
  void Stop();
  // What SIGHUP asks for: the log file opened again, and the codes read again from the
  // settings file and the environment. A file that does not check out is refused, and
  // the codes in use stay, with a line in the log.
  void Reload();

  const ServiceConfig& config() const { return config_; }
  Board& board() { return board_; }
  // Verified adds waiting for a check (0 when the service takes none).
  std::size_t verify_queue() const { return verified_ ? verified_->queued() : 0; }
  void Log(std::string_view line) { logger_.Write(LogLevel::Info, line); }
  void Log(LogLevel level, std::string_view line) { logger_.Write(level, line); }

 private:
  struct Codes {
    std::string private_code, public_code;
  };
  // This thread's copy of the codes, taken again only after a reload.
  const Codes& codes();
  void Handle(const HttpRequest& req, HttpRespond respond);
  // A name's place on a board, with its neighbours.
  void Place(const BoardView& view, std::string_view raw_name, std::chrono::steady_clock::time_point started,
             const HttpRespond& respond);
  void HandleAdd(const Route& route, const ClientAddress& client, std::chrono::steady_clock::time_point started,
                 HttpRespond respond);
  void HandleOps(RouteKind kind, const HttpRequest& req, const HttpRespond& respond);
  // An address adding too fast: the 429 it gets; nothing when it may add.
  std::optional<HttpReply> Limited(const ClientAddress& client);
  // The web game's files and its settings; false when `req` is for neither.
  bool ServeWeb(const HttpRequest& req, const HttpRespond& respond);
  void Answer(RouteKind kind, std::chrono::steady_clock::time_point started, const HttpRespond& respond,
              HttpReply reply);
  // Once a second: counts of repeated trouble; once a summary period: the summary line,
  // of what happened since `before`.
  void Housekeeping(MetricTotals before);
  void Summarise(const MetricTotals& now, const MetricTotals& before, long long seconds);

  ServiceConfig config_;
  Logger logger_;
  Metrics metrics_;
  std::vector<Cidr> metrics_peers_;  // loopback and --metrics-allow
  Board board_;
  AddLimiter add_limiter_;
  WebRoot web_root_;
  VerifiedRecords verified_records_;
  std::unique_ptr<VerifiedAdds> verified_;
  std::unique_ptr<HttpServer> http_;
  std::atomic<bool> draining_{false};
  int port_ = 0;

  const std::uint64_t id_;
  std::mutex codes_mutex_;
  std::shared_ptr<const Codes> codes_;
  std::atomic<std::uint64_t> codes_version_{1};

  std::mutex housekeeping_mutex_;
  std::condition_variable housekeeping_cv_;
  bool housekeeping_stop_ = false;
  std::thread housekeeping_;
};

}  // namespace qh::lb
