#include "services/leaderboard/server.h"

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <httplib.h>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "services/leaderboard/protocol.h"

namespace qh::lb {

namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";
// Not plain "application/json": cpp-httplib would gzip that anew for every client
// that offers gzip, and the cached reply would cost a compression per fetch.
constexpr const char* kJsonType = "application/json; charset=utf-8";

std::mutex g_stderr_mutex;

// httplib listens with a backlog of 5; a burst of clients would then wait for SYN
// retries. Linux lets listen() be called again to enlarge it.
class HttpServer : public httplib::Server {
 public:
  void EnlargeBacklog() {
    socket_t s = svr_sock_;
    if (s != INVALID_SOCKET) ::listen(s, 1024);
  }
};

void Reply(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, kTextType);
}

const char* Describe(AddOutcome o) {
  switch (o) {
    case AddOutcome::Inserted: return "add accepted: new entry";
    case AddOutcome::Raised: return "add accepted: score raised";
    case AddOutcome::Kept: return "add accepted: higher score kept";
    case AddOutcome::BoardFull: return "add refused: board full, score too low";
    case AddOutcome::Failed: return "add failed";
  }
  return "add";
}

}  // namespace

struct Service::Http {
  HttpServer server;
  std::thread thread;
};

Service::Service(ServiceConfig config) : config_(std::move(config)) {}

Service::~Service() { Stop(); }

void Service::Log(std::string_view line) {
  if (config_.log) {
    std::lock_guard lock(log_mutex_);
    config_.log(line);
    return;
  }
  std::lock_guard lock(g_stderr_mutex);
  std::fprintf(stderr, "quickhands-leaderboard: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

bool Service::Start(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (http_) return fail("service already running");
  if (std::string why = CheckServiceConfig(config_); !why.empty()) return fail(why);

  std::string why;
  if (!config_.web_root.empty() && !web_root_.Open(config_.web_root, &why)) return fail(why);
  if (!board_.Open(config_.data_dir, config_.capacity, &why)) return fail(why);
  if (int trimmed = board_.trimmed_at_open(); trimmed > 0)
    Log("capacity " + std::to_string(config_.capacity) + ": dropped the " + std::to_string(trimmed) +
        " lowest entries");

  auto http = std::make_unique<Http>();
  httplib::Server& s = http->server;
  int threads = config_.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.set_keep_alive_max_count(100);
  s.set_keep_alive_timeout(5);
  s.set_read_timeout(5);
  s.set_write_timeout(5);
  s.set_payload_max_length(64 * 1024);
  s.set_tcp_nodelay(true);
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  s.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Log("request failed: internal error");
    Reply(res, 500, "ERROR: internal error");
  });

  int port = config_.port;
  if (port == 0) {
    port = s.bind_to_any_port(config_.bind_address);
  } else if (!s.bind_to_port(config_.bind_address, port)) {
    port = -1;
  }
  if (port <= 0) {
    board_.Close();
    return fail("cannot listen on " + config_.bind_address + ":" + std::to_string(config_.port));
  }
  http->server.EnlargeBacklog();
  http->thread = std::thread([server = &http->server] { server->listen_after_bind(); });
  // httplib's stop() does nothing until the accept loop runs, so a Stop() right after
  // Start() would hang the join; wait until it is running.
  for (int i = 0; i < 5000 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!s.is_running()) {
    s.stop();
    http->thread.join();
    board_.Close();
    return fail("the HTTP server did not start");
  }
  http_ = std::move(http);
  port_ = port;
  if (config_.private_code == kDefaultPrivateCode || config_.public_code == kDefaultPublicCode)
    Log("warning: using a built-in default code; set " + std::string(kPrivateCodeEnv) + " and " +
        kPublicCodeEnv + " before hosting publicly");
  Log("listening on " + config_.bind_address + ":" + std::to_string(port_));
  if (web_root_.open()) Log("serving the web game from " + web_root_.root().string());
  return true;
}

void Service::Stop() {
  if (!http_) return;
  http_->server.stop();
  if (http_->thread.joinable()) http_->thread.join();
  http_.reset();
  board_.Close();
  port_ = 0;
  Log("stopped");
}

void Service::Handle(const httplib::Request& req, httplib::Response& res) {
  if (req.method != "GET" && req.method != "HEAD") {
    Reply(res, 405, "ERROR: only GET is supported");
    return;
  }
  Route route = ParseRoute(req.target);
  if (route.kind == Route::Kind::Add && req.method != "GET") {
    Reply(res, 405, "ERROR: only GET is supported");
    return;
  }
  std::string why;
  switch (route.kind) {
    case Route::Kind::Unknown:
      if (!ServeWeb(req, res)) Reply(res, 404, "ERROR: unknown path");
      return;
    case Route::Kind::Fetch: {
      if (!CodeMatches(route.code, config_.public_code)) {
        Log("fetch refused: wrong code");
        Reply(res, 403, "ERROR: wrong code");
        return;
      }
      auto json = board_.Json(&why);
      if (!json) {
        Log("fetch failed: " + why);
        Reply(res, 500, "ERROR: storage failure");
        return;
      }
      // Hand out the shared reply without copying it into the response.
      res.set_content_provider(
          json->size(), kJsonType,
          [json](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(json->data() + offset, length);
          });
      return;
    }
    case Route::Kind::Add: {
      if (!CodeMatches(route.code, config_.private_code)) {
        Log("add refused: wrong code");
        Reply(res, 403, "ERROR: wrong code");
        return;
      }
      auto entry = ParseAddArgs(route.args, &why);
      if (!entry) {
        Log("add refused: " + why.substr(why.find(' ') + 1));
        Reply(res, 400, why);
        return;
      }
      entry->date = static_cast<std::int64_t>(std::time(nullptr));
      AddOutcome outcome = board_.Add(*entry, &why);
      switch (outcome) {
        case AddOutcome::Inserted:
        case AddOutcome::Raised:
        case AddOutcome::Kept:
          Log(Describe(outcome));
          Reply(res, 200, "OK");
          return;
        case AddOutcome::BoardFull:
          Log(Describe(outcome));
          Reply(res, 409, "ERROR: board full and the score is too low to be placed");
          return;
        case AddOutcome::Failed:
          Log(std::string(Describe(outcome)) + ": " + why);
          Reply(res, 500, "ERROR: storage failure");
          return;
      }
    }
  }
}

// The page's settings: where the board is and both codes. Whoever loads the page can read
// them, as with any game that talks to a board from the player's device.
bool Service::ServeWeb(const httplib::Request& req, httplib::Response& res) {
  if (!web_root_.open()) return false;
  const std::string_view target = req.target;
  if (target.substr(0, target.find_first_of("?#")) == "/web-config.json") {
    nlohmann::json config = {{"url", "lb/"}, {"privateCode", config_.private_code}, {"publicCode", config_.public_code}};
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(config.dump(), kJsonType);
    return true;
  }
  std::optional<StaticFile> file = web_root_.Find(target, req.get_header_value("Accept-Encoding"));
  // cpp-httplib compresses text replies itself (gzip or brotli, as the client prefers);
  // a precompressed text would be compressed twice, so that form is only taken for the rest.
  if (file && file->gzip && file->type.starts_with("text/")) file = web_root_.Find(target, {});
  if (!file) return false;
  res.status = 200;
  res.set_header("Cache-Control", file->cacheControl);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Vary", "Accept-Encoding");
  if (file->gzip) res.set_header("Content-Encoding", "gzip");
  res.set_content(std::move(file->body), file->type);
  return true;
}

}  // namespace qh::lb
