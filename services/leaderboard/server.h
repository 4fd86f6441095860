#pragma once
// The leaderboard web service: HTTP on its own threads over a Board.
//
//   qh::lb::ServiceConfig config;
//   config.data_dir = dir;          // and codes, or LoadServiceConfig(&config, &err)
//   qh::lb::Service service(config);
//   if (!service.Start(&err)) ...;  // listening when it returns
//   ... service.port() ...
//   service.Stop();                 // also done by the destructor

#include <memory>
#include <mutex>
#include <string>

#include "services/leaderboard/board.h"
#include "services/leaderboard/config.h"
#include "services/leaderboard/web_root.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace qh::lb {

class Service {
 public:
  explicit Service(ServiceConfig config);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Opens the board and starts listening. False with *error when the config is bad,
  // the board cannot be opened, or the address cannot be bound.
  bool Start(std::string* error);
  // The bound port (the free one picked for port 0); 0 when not running.
  int port() const { return port_; }
  bool running() const { return port_ != 0; }
  // Stops listening, lets requests in progress finish, closes the board. Idempotent.
  void Stop();

  const ServiceConfig& config() const { return config_; }
  Board& board() { return board_; }
  // Through the configured log callback; calls are serialised.
  void Log(std::string_view line);

 private:
  struct Http;
  void Handle(const httplib::Request& req, httplib::Response& res);
  bool ServeWeb(const httplib::Request& req, httplib::Response& res);

  ServiceConfig config_;
  Board board_;
  WebRoot web_root_;
  std::unique_ptr<Http> http_;
  std::mutex log_mutex_;
  int port_ = 0;
};

}  // namespace qh::lb
