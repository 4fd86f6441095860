#pragma once
// The leaderboard web service: the protocol over HTTP, on a Board.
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
#include "services/leaderboard/http_server.h"
#include "services/leaderboard/web_root.h"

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
  // Stops listening and serving, commits and answers the adds already taken, closes
  // the board. Idempotent.
  void Stop();

  const ServiceConfig& config() const { return config_; }
  Board& board() { return board_; }
  // Through the configured log callback; calls are serialised.
  void Log(std::string_view line);

 private:
  void Handle(const HttpRequest& req, HttpRespond respond);
  // A name's place on a board, with its neighbours.
  void Place(const BoardView& view, std::string_view raw_name, const HttpRespond& respond);
  // The web game's files and its settings; false when `req` is for neither.
  bool ServeWeb(const HttpRequest& req, const HttpRespond& respond);
  // The adds' lines of one commit, written out together.
  void FlushAddLog();

  ServiceConfig config_;
  Board board_;
  WebRoot web_root_;
  std::unique_ptr<HttpServer> http_;
  std::mutex log_mutex_;
  std::vector<std::string> add_log_;  // only on the board's finisher thread
  int port_ = 0;
};

}  // namespace qh::lb
