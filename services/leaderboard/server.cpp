/*
 * Runs the board as an HTTP service. Start opens the log, the web files, the store and the board
 * before it listens, and Stop takes them down in an order that still lets accepted adds be
 * answered. In between, Handle sends each request to the operators' routes, the verified adds, the
 * board's own routes or the web game, and the replies go out through Answer, which counts and
 * times them. Adds are answered later from a callback, while fetches and places are answered
 * within the call. A housekeeping thread flushes the log and writes the periodic summary, and
 * Reload swaps the codes while requests are being served.
 */
#include "services/leaderboard/server.h"

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <thread>

#include <nlohmann/json.hpp>

#include "services/leaderboard/open_store.h"
#include "services/leaderboard/protocol.h"
#include "services/leaderboard/usable_cpus.h"

namespace qh::lb {

namespace {

// What a client that met a failing store is told to wait before it sends the add again.
constexpr const char* kRetryAfterSeconds = "5";

// Ids begin at 1 because a thread's empty copy in codes() has service 0, which must match no real
// service. An id is used instead of the object's address, which a later Service could be given
// again.
std::atomic<std::uint64_t> g_next_service_id{1};

HttpReply OkReply() {
  // One body shared by all OK replies, so an accepted add allocates no new string for it.
  static const auto ok = std::make_shared<const std::string>("OK");
  return HttpReply{200, "text/plain; charset=utf-8", ok, {}, {}};
}

// For failures expected to pass: the header tells the client when to try again, which the plain
// 500 replies do not.
HttpReply Unavailable(std::string text) {
  HttpReply reply = TextReply(503, std::move(text));
  reply.headers = {{"Retry-After", kRetryAfterSeconds}};
  return reply;
}

// The routes for operators: exact paths, any query ignored.
std::optional<RouteKind> OpsRoute(std::string_view target) {
  // Without a '?' find gives npos and substr keeps the whole target; "/metrics?x=1" is cut to
  // "/metrics".
  const std::string_view path = target.substr(0, target.find('?'));
  if (path == "/healthz") return RouteKind::Healthz;
  if (path == "/readyz") return RouteKind::Readyz;
  if (path == "/metrics") return RouteKind::Metrics;
  return std::nullopt;
}

// Every connection is a descriptor; the store, the log and the web files being read need
// some too, and must still get them when connections are at their cap.
std::size_t ConnectionsTheDescriptorsAllow() {
  // Descriptors kept back from connections once the limit is above twice this number; at or below
  // that, half of the limit is kept back instead.
  constexpr rlim_t kKept = 64;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  // A limit of 1024 allows 960 connections, 129 allows 65 and 128 allows 64, so the two rules meet
  // without a jump. The max keeps a limit of 1 from giving 0, which is the result for an unlimited
  // or unreadable limit.
  return limit.rlim_cur > 2 * kKept ? static_cast<std::size_t>(limit.rlim_cur - kKept)
                                    : static_cast<std::size_t>(std::max<rlim_t>(1, limit.rlim_cur / 2));
}

}  // namespace

// The parameter is moved from first, so the other members must read config_, and the class must
// declare config_ ahead of them, since members are initialised in declaration order.
Service::Service(ServiceConfig config)
    : config_(std::move(config)),
      logger_(config_.log),
      add_limiter_(config_.add_rate),
      id_(g_next_service_id++),
      codes_(std::make_shared<const Codes>(Codes{config_.private_code, config_.public_code})) {}

// Stop joins the housekeeping thread; destroying a std::thread that is still joinable would end
// the process. After an earlier Stop this does nothing.
Service::~Service() { Stop(); }

// Gives the codes in use without a lock in the usual case: each thread keeps a copy of the pointer
// and compares only the version. The reference holds until the same thread calls codes() again, on
// this service or another, since the thread has one copy for all of them.
const Service::Codes& Service::codes() {
  struct Copy {
    std::uint64_t service = 0, version = 0;
    std::shared_ptr<const Codes> codes;
  };
  thread_local Copy copy;
  const std::uint64_t version = codes_version_.load(std::memory_order_acquire);
  // The id is compared too, because two services in one process can be at the same version with
  // different codes.
  if (copy.service != id_ || copy.version != version) {
    std::lock_guard lock(codes_mutex_);
    // Version and pointer are read under the mutex that Reload holds while changing both, so they
    // belong together and a relaxed load is enough. The version is read again here because it may
    // have risen since the check above.
    copy = {id_, codes_version_.load(std::memory_order_relaxed), codes_};
  }
  return *copy.codes;
}

// Returns false with the reason in *error, when given. The listener comes after everything a
// request may need, since Handle can be called as soon as Listen succeeds.
bool Service::Start(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // http_ doubles as the sign that the service runs: it is set only once listening has succeeded,
  // and Stop clears it.
  if (http_) return fail("service already running");
  if (std::string why = CheckServiceConfig(config_); !why.empty()) return fail(why);
  std::string why;
  // Loopback peers may read the metrics whatever the settings say; metrics_allow only adds to
  // them.
  std::vector<std::string> metrics_peers{"127.0.0.0/8", "::1"};
  metrics_peers.insert(metrics_peers.end(), config_.metrics_allow.begin(), config_.metrics_allow.end());
  metrics_peers_ = *ParseCidrs(metrics_peers, nullptr);  // checked above
  if (!config_.log_file.empty() && !logger_.OpenFile(config_.log_file, &why)) return fail(why);

  if (!config_.web_root.empty() && !web_root_.Open(config_.web_root, &why)) return fail(why);
  std::unique_ptr<Store> store = OpenStore(config_, &why);
  if (!store) return fail(why);
  auto board_log = [this](LogLevel level, std::string_view line) { logger_.Write(level, line); };
  if (!config_.verifier.empty()) {
    // The records are opened before the board gets a callback that looks entries up in them.
    if (!verified_records_.Open(config_.data_dir / kVerifiedRecordsFile, &why)) return fail(why);
    board_.SetVerifying(true, [this](const Entry& e) { return verified_records_.IsVerified(e.name, e.score); });
  }
  if (!board_.Open(std::move(store), config_.capacity, board_log, &metrics_, config_.clock, &why)) return fail(why);
  if (!config_.verifier.empty()) {
    // Unless set, half the usable CPUs go to checking and the rest are left for serving: 8 CPUs
    // give 4 processes, and 1 gives 0, raised to 1.
    const int processes = config_.verifiers > 0 ? config_.verifiers : std::max(1, UsableCpus() / 2);
    verified_ = std::make_unique<VerifiedAdds>(board_, verified_records_, config_.public_code, config_.add_rules,
                                               config_.verifier, processes,
                                               [this](std::string_view line) { Log(line); });
  }
  if (int trimmed = board_.trimmed_at_open(); trimmed > 0)
    Log("capacity " + std::to_string(config_.capacity) + ": dropped the " + std::to_string(trimmed) +
        " lowest entries");

  HttpLimits limits;
  limits.trusted_proxies = *ParseCidrs(config_.trusted_proxies, nullptr);  // checked above
  // A cap of 0 in the settings means one worked out from the process's descriptor limit.
  limits.max_connections = config_.max_connections > 0 ? static_cast<std::size_t>(config_.max_connections)
                                                       : ConnectionsTheDescriptorsAllow();
  limits.max_in_flight_per_client = static_cast<std::size_t>(config_.max_in_flight);
  auto http = std::make_unique<HttpServer>(
      std::move(limits), [this](const HttpRequest& req, HttpRespond respond) { Handle(req, std::move(respond)); },
      [this](std::string_view line) { logger_.Trouble(LogLevel::Warn, line); });
  const int threads = config_.threads > 0 ? config_.threads : UsableCpus();
  // Counted from before the first request can come, however late the thread starts.
  MetricTotals baseline = metrics_.Totals();
  // http_ is still null on this path, so a later Stop would return at once; the board is therefore
  // closed here.
  if (!http->Listen(config_.bind_address, config_.port, threads, &why)) {
    board_.Close();
    return fail("cannot listen on " + config_.bind_address + ":" + std::to_string(config_.port) + ": " + why);
  }
  // Taken from the listener, not from the settings, so it is the port really in use.
  port_ = http->port();
  http_ = std::move(http);
  draining_ = false;
  // Cleared before the thread starts, as an earlier Stop leaves it true and the new thread would
  // end at once.
  housekeeping_stop_ = false;
  housekeeping_ = std::thread([this, baseline = std::move(baseline)] { Housekeeping(baseline); });
  if (config_.private_code == kDefaultPrivateCode || config_.public_code == kDefaultPublicCode)
    Log(LogLevel::Warn, "using a built-in default code; set " + std::string(kPrivateCodeEnv) + " and " +
                            kPublicCodeEnv + " before hosting publicly");
  Log("listening on " + config_.bind_address + ":" + std::to_string(port_) + ", " + std::to_string(threads) +
      (threads == 1 ? " thread" : " threads") + " serving");
  if (web_root_.open()) Log("serving the web game from " + web_root_.root().string());
  return true;
}

// Does nothing when the service is not running, so it may be called twice. The order matters:
// requests drain first, then checks finish into the board, then the board commits its queue, and
// only then do the connections go, so that callbacks still have somewhere to send their replies.
void Service::Stop() {
  if (!http_) return;
  // Set before draining, so /readyz answers 503 while open requests are being finished.
  draining_ = true;
  if (!http_->Drain(kDrainLimit))
    Log(LogLevel::Warn, "stopping with requests still unanswered after " + std::to_string(kDrainLimit.count()) + " s");
  // Checks under way finish (into the board), those waiting are answered as failed.
  verified_.reset();
  // Adds still queued are committed and answered before the connections go.
  board_.Close();
  http_->Stop();
  {
    // Set under the mutex so the change cannot fall between the thread's test of the flag and its
    // sleep, where the notify would be lost and the join would wait out the rest of the second.
    std::lock_guard lock(housekeeping_mutex_);
    housekeeping_stop_ = true;
  }
  housekeeping_cv_.notify_all();
  housekeeping_.join();
  http_.reset();
  port_ = 0;
  logger_.Flush(true);
  Log("stopped");
}

// Reopens the log file and takes new codes from the settings. The other settings read into `next`
// are dropped, so changing them needs a restart. A log that cannot be reopened does not keep the
// codes from being reloaded.
void Service::Reload() {
  std::string why;
  if (!logger_.Reopen(&why)) Log(LogLevel::Error, why + "; still writing to the old file");
  // Loading works on a copy, so settings that fail to load leave the running ones untouched.
  ServiceConfig next = config_;
  if (!LoadServiceConfig(&next, &why)) {
    Log(LogLevel::Error, "settings not reloaded, keeping those in use: " + why);
    return;
  }
  const Codes& now = codes();
  if (next.private_code == now.private_code && next.public_code == now.public_code) {
    Log("settings reloaded; the codes are unchanged");
    return;
  }
  {
    std::lock_guard lock(codes_mutex_);
    codes_ = std::make_shared<const Codes>(Codes{next.private_code, next.public_code});
    // Raised after the pointer is replaced and within the lock, so a thread that sees the new
    // version also gets the new codes. Threads still on the old version keep the old codes alive
    // through their own pointer.
    codes_version_.fetch_add(1, std::memory_order_release);
  }
  Log("settings reloaded; new codes in use");
}

// Counts and times the request, then sends the reply. The status must be read before the reply is
// moved away. The time runs until the reply is ready, not until it is sent; for an add it includes
// the wait for the commit.
void Service::Answer(RouteKind kind, std::chrono::steady_clock::time_point started, const HttpRespond& respond,
                     HttpReply reply) {
  metrics_.Request(kind, reply.status,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  respond(std::move(reply));
}

// Must lead to exactly one call of `respond` on each path, now or from a callback. The operators'
// routes are matched first, so neither a board route nor a web file can take their paths.
void Service::Handle(const HttpRequest& req, HttpRespond respond) {
  const auto started = std::chrono::steady_clock::now();
  if (auto ops = OpsRoute(req.target)) {
    if (req.method != "GET" && req.method != "HEAD")
      return Answer(*ops, started, respond, TextReply(405, "ERROR: only GET is supported"));
    return HandleOps(*ops, req, respond);
  }
  // Without a verifier verified_ is null and such a target goes on to ParseRoute like any other.
  // The rate limit is applied before the hand-over, so a refused client costs no check.
  if (verified_ && VerifiedAdds::Handles(req.target)) {
    if (auto limited = Limited(req.client)) return Answer(RouteKind::Add, started, respond, std::move(*limited));
    // The reply may come after Handle has returned, so the callback owns `respond` and copies
    // `started`, and keeps nothing of `req`.
    verified_->Handle(req, [this, started, respond = std::move(respond)](HttpReply reply) {
      Answer(RouteKind::Add, started, respond, std::move(reply));
    });
    return;
  }
  Route route = ParseRoute(req.target);
  // Settled before the method check, so a refused method is counted under the route it was aimed
  // at.
  const RouteKind kind = route.kind == Route::Kind::Add     ? RouteKind::Add
                         : route.kind == Route::Kind::Fetch ? RouteKind::Fetch
                         : route.kind == Route::Kind::Rank  ? RouteKind::Place
                                                            : RouteKind::Unknown;
  // HEAD passes here for fetches, places and web files; adds turn it away below, because an add
  // changes the board.
  if (req.method != "GET" && req.method != "HEAD")
    return Answer(kind, started, respond, TextReply(405, "ERROR: only GET is supported"));
  switch (route.kind) {
    case Route::Kind::Unknown:
      // ServeWeb has already answered when it returns true; replying again here would answer the
      // request twice.
      if (!ServeWeb(req, respond)) Answer(kind, started, respond, TextReply(404, "ERROR: unknown path"));
      return;
    case Route::Kind::Fetch:
    case Route::Kind::Rank: {
      // Checked before the query is parsed, so a wrong code gets 403 even when the view is bad as
      // well.
      if (!CodeMatches(route.code, codes().public_code))
        return Answer(kind, started, respond, TextReply(403, "ERROR: wrong code"));
      std::string why;
      std::optional<BoardView> view = ParseView(route.query, &why);
      if (!view) return Answer(kind, started, respond, TextReply(400, why));
      if (route.kind == Route::Kind::Rank) return Place(*view, route.args[0], started, respond);
      auto reply = board_.Reply(*view, WebRoot::AcceptsGzip(req.accept_encoding), &why);
      if (!reply) {
        // The cause goes to the log, while the client gets a fixed text without details of the
        // store.
        logger_.Trouble(LogLevel::Error, "fetch failed: " + why);
        return Answer(kind, started, respond, TextReply(500, "ERROR: storage failure"));
      }
      return Answer(kind, started, respond, reply->Answer(req));
    }
    case Route::Kind::Add:
      if (req.method != "GET") return Answer(kind, started, respond, TextReply(405, "ERROR: only GET is supported"));
      return HandleAdd(route, req.client, started, std::move(respond));
  }
}

// The checks run in order and the first that fails decides the reply. The code comes before the
// rate limit, so requests with a wrong code do not use up an address's adds.
void Service::HandleAdd(const Route& route, const ClientAddress& client, std::chrono::steady_clock::time_point started,
                        HttpRespond respond) {
  if (!CodeMatches(route.code, codes().private_code)) {
    metrics_.AddRefused("wrong_code");
    return Answer(RouteKind::Add, started, respond, TextReply(403, "ERROR: wrong code"));
  }
  if (auto limited = Limited(client)) return Answer(RouteKind::Add, started, respond, std::move(*limited));
  if (config_.require_verified) {
    metrics_.AddRefused("verified_only");
    return Answer(RouteKind::Add, started, respond, TextReply(403, "ERROR: this board takes verified scores only"));
  }
  std::string why;
  auto entry = ParseAddArgs(route.args, config_.add_rules, &why);
  if (!entry) {
    metrics_.AddRefused("bad_field");
    return Answer(RouteKind::Add, started, respond, TextReply(400, why));
  }
  // The entry is dated by the board's clock, not by anything the client sent.
  entry->date = board_.Now();
  // Answered once the add is committed, on the board's writer thread.
  board_.AddAsync(std::move(*entry), [this, started, respond = std::move(respond)](
                                         AddOutcome outcome, bool week_taken, const std::string& error) {
    // A full all-time board refused it, but this week's board took it.
    if (outcome == AddOutcome::BoardFull && week_taken) {
      // Counted as Kept because the all-time board did not change, yet the client hears OK since
      // its score does stand on the week's board.
      metrics_.AddCommitted(AddOutcome::Kept);
      return Answer(RouteKind::Add, started, respond, OkReply());
    }
    switch (outcome) {
      case AddOutcome::Inserted:
      case AddOutcome::Raised:
      case AddOutcome::Kept:
        metrics_.AddCommitted(outcome);
        return Answer(RouteKind::Add, started, respond, OkReply());
      // Reached only when this week's board did not take the score either.
      case AddOutcome::BoardFull:
        metrics_.AddRefused("board_full");
        return Answer(RouteKind::Add, started, respond,
                      TextReply(409, "ERROR: board full and the score is too low to be placed"));
      case AddOutcome::Banned:
        metrics_.AddRefused("banned");
        return Answer(RouteKind::Add, started, respond, TextReply(403, "ERROR: this name is banned from the board"));
      case AddOutcome::Unavailable:  // also when the board has closed, off the writer thread
        metrics_.AddRefused("store_unavailable");
        // This 503 carries Retry-After and invites another try; Failed below gives a plain 500 and
        // logs its error.
        return Answer(RouteKind::Add, started, respond,
                      Unavailable("ERROR: the board's store is not answering; try again later"));
      case AddOutcome::Failed:
        metrics_.AddRefused("store_failed");
        logger_.Trouble(LogLevel::Error, "add failed: " + error);
        return Answer(RouteKind::Add, started, respond, TextReply(500, "ERROR: storage failure"));
    }
  });
}

// Answers with the name's surroundings on the board, or with 400 for a name that cannot be decoded
// or is empty.
void Service::Place(const BoardView& view, std::string_view raw_name, std::chrono::steady_clock::time_point started,
                    const HttpRespond& respond) {
  std::optional<std::string> name = DecodeName(raw_name);
  if (!name || name->empty()) return Answer(RouteKind::Place, started, respond, TextReply(400, "ERROR: bad name encoding"));
  std::string why;
  // No reply can mean two things, told apart by `why`: left empty, the name is not on this board
  // (404); filled in, the lookup itself failed (500).
  std::optional<std::string> reply = board_.Rank(view, *name, &why);
  if (reply)
    return Answer(RouteKind::Place, started, respond,
                  HttpReply{200, kJsonType, std::make_shared<const std::string>(std::move(*reply)), {}, {}});
  if (why.empty()) return Answer(RouteKind::Place, started, respond, TextReply(404, "ERROR: name not on this board"));
  logger_.Trouble(LogLevel::Error, "place failed: " + why);
  Answer(RouteKind::Place, started, respond, TextReply(500, "ERROR: storage failure"));
}

// Returns nothing when the add may go on, else the finished 429 reply. Both the plain and the
// verified adds come through here; call it once per add, as each call asks the limiter again.
std::optional<HttpReply> Service::Limited(const ClientAddress& client) {
  auto limited = add_limiter_.Take(client);
  if (limited.wait_seconds <= 0) return std::nullopt;
  // One line when an address starts flooding, not one per refusal.
  if (limited.first)
    logger_.Trouble(LogLevel::Warn, "add refused: too many adds from " + client.ToString() + ", limiting it");
  metrics_.AddRefused("rate_limited");
  // The same number goes into the text and the header: a wait of 3 gives "try again in 3 s" and
  // Retry-After 3.
  const std::string wait = std::to_string(limited.wait_seconds);
  HttpReply reply = TextReply(429, "ERROR: too many adds from this address; try again in " + wait + " s");
  reply.headers = {{"Retry-After", wait}};
  return reply;
}

void Service::HandleOps(RouteKind kind, const HttpRequest& req, const HttpRespond& respond) {
  const auto started = std::chrono::steady_clock::now();
  switch (kind) {
    case RouteKind::Healthz: {
      // The loop that answers is running; the store's state is for the operator to read.
      std::string body = std::string("ok\nstore: ") + (board_.store_up() ? "up" : "down") + "\n";
      return Answer(kind, started, respond, TextReply(200, std::move(body)));
    }
    case RouteKind::Readyz:
      // Not tied to the store: fetches are served from memory while it is away.
      if (draining_) return Answer(kind, started, respond, TextReply(503, "draining\n"));
      return Answer(kind, started, respond, TextReply(200, "ready\n"));
    case RouteKind::Metrics: {
      // Never through a proxy, whose own address would pass for the client's.
      const bool allowed = std::any_of(metrics_peers_.begin(), metrics_peers_.end(),
                                       [&](const Cidr& block) { return block.Contains(req.peer); });
      // Worded like the reply for an unknown path, so a refused peer is not told that metrics
      // exist here.
      if (req.forwarded || !allowed)
        return Answer(kind, started, respond, TextReply(404, "ERROR: unknown path"));
      // Read afresh for each scrape and set just before rendering. The values are matched by
      // position, so their order must follow the fields of Gauges.
      Metrics::Gauges gauges{board_.entries(), static_cast<std::size_t>(http_->open_connections()), board_.queued(),
                             board_.committing(), verify_queue(), http_->bytes_sent(),
                             board_.store_connect_attempts()};
      metrics_.Set(gauges);
      HttpReply reply{200, "text/plain; version=0.0.4; charset=utf-8",
                      std::make_shared<const std::string>(metrics_.Render()), {}, {}};
      return Answer(kind, started, respond, std::move(reply));
    }
    // OpsRoute yields only the three kinds above; any other kind still gets an answer, not a
    // request left open.
    default:
      return Answer(kind, started, respond, TextReply(404, "ERROR: unknown path"));
  }
}

// Wakes about once a second to flush the log, and writes a summary when one is due. `before`
// starts as the totals taken ahead of listening, so the first summary includes the earliest
// requests.
void Service::Housekeeping(MetricTotals before) {
  using namespace std::chrono;
  const auto period = seconds(config_.summary_seconds);
  auto summary_due = steady_clock::now() + period;
  std::unique_lock lock(housekeeping_mutex_);
  while (!housekeeping_stop_) {
    housekeeping_cv_.wait_for(lock, seconds(1), [this] { return housekeeping_stop_; });
    // Released while logging, so Stop can set the flag without waiting for file writes. When woken
    // by Stop, the loop still does this one last flush before it ends.
    lock.unlock();
    logger_.Flush();
    if (steady_clock::now() >= summary_due) {
      MetricTotals now = metrics_.Totals();
      Summarise(now, before, config_.summary_seconds);
      before = std::move(now);
      // Moved on from the due time, not from now, so small delays do not add up: with a 60 s
      // period, a summary due at 60 and written at 60.8 is followed by one due at 120.
      summary_due += period;
    }
    lock.lock();
  }
}

// The totals only grow, so each figure is a difference: 1,500 requests now and 1,200 before make
// 300 for the period. `seconds` is the configured length, not a measured one.
void Service::Summarise(const MetricTotals& now, const MetricTotals& before, long long seconds) {
  const long long requests = now.requests - before.requests;
  if (requests == 0) return;  // a quiet minute needs no line
  std::string line = "last " + std::to_string(seconds) + " s: " + WithThousands(requests) + " requests (" +
                     WithThousands(now.fetches - before.fetches) + " fetches, " +
                     WithThousands(now.adds - before.adds) + " adds); adds " +
                     WithThousands(now.committed - before.committed) + " committed, " +
                     WithThousands(now.refused - before.refused) + " refused";
  std::string reasons;
  for (const auto& [reason, n] : now.refused_by_reason) {
    auto it = before.refused_by_reason.find(reason);
    // A reason first seen in this period is absent from `before` and counts from 0.
    const long long d = n - (it == before.refused_by_reason.end() ? 0 : it->second);
    // Reasons that did not rise are left out. If bad_field went from 5 to 7 and banned is new with
    // 1, they show as "2 bad_field" and "1 banned", joined by a comma.
    if (d > 0) reasons += (reasons.empty() ? "" : ", ") + WithThousands(d) + " " + reason;
  }
  if (!reasons.empty()) line += " (" + reasons + ")";
  line += "; " + WithThousands(now.errors - before.errors) + " errors";
  Log(line);
}

// The page's settings: where the board is and both codes. Whoever loads the page can read
// them, as with any game that talks to a board from the player's device.
bool Service::ServeWeb(const HttpRequest& req, const HttpRespond& respond) {
  // False means nothing was sent and the caller must answer; true means the reply has gone out.
  if (!web_root_.open()) return false;
  const auto started = std::chrono::steady_clock::now();
  const std::string_view path = req.target.substr(0, req.target.find_first_of("?#"));
  // Matched before the web files are searched, so a file of this name in the web root is never
  // served in its place.
  if (path == "/web-config.json") {
    const Codes& c = codes();
    // Built with the JSON library so that quotes or backslashes in a code are escaped.
    const nlohmann::json config = {{"url", "lb/"}, {"privateCode", c.private_code}, {"publicCode", c.public_code}};
    HttpReply reply{200, kJsonType, std::make_shared<const std::string>(config.dump()), {}, {}};
    // Keeps caches from storing the codes, so a page loaded after a Reload gets the new ones.
    reply.headers = {{"Cache-Control", "no-store"}};
    Answer(RouteKind::Web, started, respond, std::move(reply));
    return true;
  }
  auto file = web_root_.Find(req.target);
  if (!file) return false;
  Answer(RouteKind::Web, started, respond, file->Answer(req));
  return true;
}

}  // namespace qh::lb
