#include "services/leaderboard/server.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "services/leaderboard/open_store.h"
#include <nlohmann/json.hpp>

#include "services/leaderboard/protocol.h"

namespace qh::lb {

namespace {

std::mutex g_stderr_mutex;

HttpReply OkReply() {
  static const auto ok = std::make_shared<const std::string>("OK");
  return HttpReply{200, "text/plain; charset=utf-8", ok, {}, {}};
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

void Service::FlushAddLog() {
  if (add_log_.empty()) return;
  if (config_.log) {
    std::lock_guard lock(log_mutex_);
    for (const std::string& line : add_log_) config_.log(line);
  } else {
    // One write for the whole commit rather than one per add.
    std::string text;
    for (const std::string& line : add_log_) text.append("quickhands-leaderboard: ").append(line).push_back('\n');
    std::lock_guard lock(g_stderr_mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  add_log_.clear();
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
  std::unique_ptr<Store> store = OpenStore(config_, &why);
  if (!store) return fail(why);
  if (!board_.Open(std::move(store), config_.capacity, [this](std::string_view line) { Log(line); }, config_.clock,
                   &why))
    return fail(why);
  board_.SetAfterBatch([this] { FlushAddLog(); });
  if (int trimmed = board_.trimmed_at_open(); trimmed > 0)
    Log("capacity " + std::to_string(config_.capacity) + ": dropped the " + std::to_string(trimmed) +
        " lowest entries");

  auto http = std::make_unique<HttpServer>(
      HttpLimits{}, [this](const HttpRequest& req, HttpRespond respond) { Handle(req, std::move(respond)); },
      [this](std::string_view line) { Log(line); });
  int threads = config_.threads > 0 ? config_.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (!http->Listen(config_.bind_address, config_.port, threads, &why)) {
    board_.Close();
    return fail("cannot listen on " + config_.bind_address + ":" + std::to_string(config_.port) + ": " + why);
  }
  port_ = http->port();
  http_ = std::move(http);
  if (config_.private_code == kDefaultPrivateCode || config_.public_code == kDefaultPublicCode)
    Log("warning: using a built-in default code; set " + std::string(kPrivateCodeEnv) + " and " +
        kPublicCodeEnv + " before hosting publicly");
  Log("listening on " + config_.bind_address + ":" + std::to_string(port_));
  if (web_root_.open()) Log("serving the web game from " + web_root_.root().string());
  return true;
}

void Service::Stop() {
  if (!http_) return;
  http_->Stop();
  // Adds already queued are committed and answered (into a stopped server) before the
  // connections they would answer on go away with it.
  board_.Close();
  http_.reset();
  port_ = 0;
  Log("stopped");
}

void Service::Handle(const HttpRequest& req, HttpRespond respond) {
  if (req.method != "GET" && req.method != "HEAD") {
    respond(TextReply(405, "ERROR: only GET is supported"));
    return;
  }
  Route route = ParseRoute(req.target);
  if (route.kind == Route::Kind::Add && req.method != "GET") {
    respond(TextReply(405, "ERROR: only GET is supported"));
    return;
  }
  std::string why;
  switch (route.kind) {
    case Route::Kind::Unknown:
      if (!ServeWeb(req, respond)) respond(TextReply(404, "ERROR: unknown path"));
      return;
    case Route::Kind::Fetch:
    case Route::Kind::Rank: {
      const bool fetch = route.kind == Route::Kind::Fetch;
      if (!CodeMatches(route.code, config_.public_code)) {
        Log(fetch ? "fetch refused: wrong code" : "place refused: wrong code");
        respond(TextReply(403, "ERROR: wrong code"));
        return;
      }
      std::optional<BoardView> view = ParseView(route.query, &why);
      if (!view) {
        respond(TextReply(400, why));
        return;
      }
      if (!fetch) return Place(*view, route.args[0], respond);
      auto reply = board_.Reply(*view, WebRoot::AcceptsGzip(req.accept_encoding), &why);
      if (!reply) {
        Log("fetch failed: " + why);
        respond(TextReply(500, "ERROR: storage failure"));
        return;
      }
      respond(reply->Answer(req));
      return;
    }
    case Route::Kind::Add: {
      if (!CodeMatches(route.code, config_.private_code)) {
        Log("add refused: wrong code");
        respond(TextReply(403, "ERROR: wrong code"));
        return;
      }
      auto entry = ParseAddArgs(route.args, &why);
      if (!entry) {
        Log("add refused: " + why.substr(why.find(' ') + 1));
        respond(TextReply(400, why));
        return;
      }
      entry->date = board_.Now();
      // Answered once the add is committed, on the board's finisher thread.
      board_.AddAsync(std::move(*entry), [this, respond = std::move(respond)](AddOutcome outcome, bool week_taken,
                                                                             const std::string& error) {
        if (outcome == AddOutcome::BoardFull && week_taken) {
          add_log_.emplace_back("add accepted: this week's board only (the all-time board is full)");
          respond(OkReply());
          return;
        }
        switch (outcome) {
          case AddOutcome::Inserted:
          case AddOutcome::Raised:
          case AddOutcome::Kept:
            add_log_.emplace_back(Describe(outcome));
            respond(OkReply());
            return;
          case AddOutcome::BoardFull:
            add_log_.emplace_back(Describe(outcome));
            respond(TextReply(409, "ERROR: board full and the score is too low to be placed"));
            return;
          case AddOutcome::Failed:  // also when the board has closed, off the finisher thread
            Log(std::string(Describe(outcome)) + ": " + error);
            respond(TextReply(500, "ERROR: storage failure"));
            return;
        }
      });
      return;
    }
  }
}

void Service::Place(const BoardView& view, std::string_view raw_name, const HttpRespond& respond) {
  std::optional<std::string> name = DecodeName(raw_name);
  if (!name || name->empty()) {
    respond(TextReply(400, "ERROR: bad name encoding"));
    return;
  }
  std::string why;
  std::optional<std::string> reply = board_.Rank(view, *name, &why);
  if (reply) {
    respond(HttpReply{200, kJsonType, std::make_shared<const std::string>(std::move(*reply)), {}, {}});
  } else if (why.empty()) {
    respond(TextReply(404, "ERROR: name not on this board"));
  } else {
    Log("place failed: " + why);
    respond(TextReply(500, "ERROR: storage failure"));
  }
}

// The page's settings: where the board is and both codes. Whoever loads the page can read
// them, as with any game that talks to a board from the player's device.
bool Service::ServeWeb(const HttpRequest& req, const HttpRespond& respond) {
  if (!web_root_.open()) return false;
  const std::string_view path = req.target.substr(0, req.target.find_first_of("?#"));
  if (path == "/web-config.json") {
    const nlohmann::json config = {
        {"url", "lb/"}, {"privateCode", config_.private_code}, {"publicCode", config_.public_code}};
    HttpReply reply{200, kJsonType, std::make_shared<const std::string>(config.dump()), {}, {}};
    reply.headers = {{"Cache-Control", "no-store"}};
    respond(std::move(reply));
    return true;
  }
  std::optional<StaticFile> file = web_root_.Find(req.target, req.accept_encoding);
  if (!file) return false;
  HttpReply reply{200, file->type, std::make_shared<const std::string>(std::move(file->body)), {}, {}};
  reply.headers = {{"Cache-Control", file->cacheControl}, {"Vary", "Accept-Encoding"},
                   {"X-Content-Type-Options", "nosniff"}};
  if (file->gzip) reply.headers.emplace_back("Content-Encoding", "gzip");
  respond(std::move(reply));
  return true;
}

}  // namespace qh::lb
