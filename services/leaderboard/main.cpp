// quickhands-leaderboard: the Quick Hands leaderboard service on its own, for hosting.

#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/leaderboard/admin.h"
#include "services/leaderboard/config.h"
#include "services/leaderboard/open_store.h"
#include "services/leaderboard/postgres_opener.h"
#include "services/leaderboard/client_address.h"
#include "services/leaderboard/seed.h"
#include "services/leaderboard/server.h"

namespace {

// Printed as it stands by --help. The defaults, ranges and option names in it are written by hand,
// so a change to the option loop or to the defaults set in main has to be made here too.
constexpr const char* kHelp = R"(Usage: quickhands-leaderboard [options]
       quickhands-leaderboard admin COMMAND ...   (moderation; admin --help)

The Quick Hands leaderboard service: a dreamlo-compatible board over plain HTTP.
  GET /lb/{private code}/add/{name}/{score}[/{seconds}[/{text}]]  adds an entry, replies "OK"
  GET /lb/{public code}/json                                     the board as JSON
A name already on the board keeps its higher score. Entries are listed highest
score first; equal scores in the order they were reached.

Options:
  --port N          TCP port (default 8080, or "port" from the config file).
                    0 picks a free port. The bound address is printed on
                    stdout as one line: "listening on ADDR:PORT".
  --bind ADDR       address to listen on (default 127.0.0.1, this machine
                    only; 0.0.0.0 or this machine's LAN address to serve
                    other machines, which can then all reach the board).
  --data-dir DIR    folder of the board file (leaderboard.sqlite3) and of the
                    optional config file (default: the current folder).
  --capacity N      keep at most N entries (default 1000, or "capacity" from
                    the config file). On a full board an add that would not
                    make the board is refused (409); one that does pushes the
                    lowest entry out. The public dreamlo free boards hold
                    25 entries, and under 30 nobody can be placed by the
                    game. 0 means no limit: unsafe on a public board, where a
                    flood of adds grows every fetch past what a game reads.
  --max-score N     refuse adds scoring above N with 400 (default 100000000,
                    or "maxScore" from the config file).
  --add-rate N      adds a second each client address may make, in bursts of
                    up to 10 x N (default 2, or "addRate" from the config
                    file; 0: no limit). Past it an add is answered 429 with
                    Retry-After. An IPv6 client counts per /64.
  --trusted-proxy CIDR
                    a load balancer or proxy in front, e.g. 10.0.0.0/8 or
                    ::1; repeat for several (or "trustedProxies" in the
                    config file). The client address of a request from one
                    is taken from its X-Forwarded-For header (the nearest
                    entry that is not a trusted proxy); every other peer's
                    header is ignored.
  --max-connections N
                    connections open at once (default 0: the open-file limit
                    less 64, or "maxConnections" in the config file). At the
                    cap a new connection closes the one that has waited
                    longest for a request, so idle hoarders lose first.
  --max-in-flight N requests one client address may have being answered at
                    once, a reply not yet taken included (default 256, or
                    "maxInFlight"; 0: no cap); past it 429 and the connection
                    closes. Players behind one NAT share an address, and so
                    do all clients behind a proxy not named by
                    --trusted-proxy.
  --names game|any  which names an add may carry (or "names" in the config
                    file). game (default): the game's own rule, ASCII letters,
                    digits and CJK ideographs U+4E00 to U+9FA5, so no name can
                    pass for another; "ann" beside "Ann" is another player.
                    any: any printable text for other clients of the
                    protocol, except invisible characters, spaces and line
                    breaks.
  --threads N       threads serving HTTP (default 0: one per CPU this process
                    may use: its affinity mask, or a cgroup CPU quota). Open
                    connections do not hold a thread; idle ones cost a little
                    memory and are closed after 10 s without a request.
  --store ADDRESS   keep the board in PostgreSQL instead of the SQLite file,
                    e.g. postgres://leaderboard@db.internal:5432/quickhands.
                    Several services on one address serve one board. The
                    password goes in PGPASSWORD or ~/.pgpass, never here.
                    A connection attempt gives up after connect_timeout
                    seconds (default 5; ?connect_timeout=N in the address).
  --web-root DIR    also serve the browser build's files from DIR (make web
                    writes them to build-web/) on the same address, so a
                    phone opens http://ADDR:PORT/ to play. The page is given
                    the board's address and both codes: anyone who loads it
                    can read the private code and post any score.
  --init-store      create the store's schema, or migrate it to this
                    version, and exit (as a role that may run DDL).
  --no-ddl          start on the schema as it is, without any DDL, so the
                    service may run as a role that only reads and writes
                    rows; a schema of another version is refused. Without
                    it an older schema is migrated at start.
  --verifier PATH   take verified adds: POST /lb/{public code}/add-verified/
                    {name}/{country} with a replay of the game as the body,
                    checked by PATH --verify (the game's quickhands executable)
                    and listed with "verified":"1"; the board's JSON then says
                    "verify":"1". It proves the game's rules can make the
                    score, not that a person played it.
  --verifiers N     checks run at once (default: half the cores, at least 1).
  --require-verified  refuse the plain add (403): verified scores only.
  --seed-demo       on an empty board, add 40 made-up players first.
  --settings FILE   the settings file (default DIR/leaderboard-service.json,
                    see below); read again on SIGHUP.
  --log-file FILE   append the log to FILE instead of stderr; SIGHUP opens it
                    again (for logrotate). Lines start with an RFC 3339 UTC
                    time and a level; a summary comes once a minute.
  --metrics-allow CIDR
                    also answer GET /metrics to these peers (an address or a
                    block such as 10.0.0.0/8; may be given again); loopback
                    always may. Others get 404.
  --help            this text.

Codes (never taken from the command line, where other users could read them):
  QUICKHANDS_LB_PRIVATE_CODE   the private code, which authorises adds
  QUICKHANDS_LB_PUBLIC_CODE    the public code, which allows reading
  or the config file DIR/leaderboard-service.json, e.g.
    {"privateCode": "...", "publicCode": "...", "port": 8080, "capacity": 1000,
     "maxScore": 100000000, "addRate": 2, "trustedProxies": ["10.0.0.0/8"],
     "names": "game"}
  The environment wins over the file; without either, built-in example codes
  are used (fine for a local game, not for a public host). Codes may hold
  letters, digits, '_' and '-'; the two must differ.

Storage: SQLite in WAL mode (or PostgreSQL with --store); adds that arrive
together share one commit, and each is committed before its "OK" is sent, so
a killed service loses nothing it acknowledged.
Routes for operators: GET /healthz (200 while the service runs; its body says
whether the store takes writes), GET /readyz (200 while serving, 503 while
stopping), GET /metrics (Prometheus text; loopback and --metrics-allow only).

Signals: SIGHUP opens the log file again and reads the codes again from the
settings file and the environment (a bad file is refused, the codes in use
stay). SIGTERM or SIGINT stops accepting, answers what is in flight (up to
10 s), commits what is queued and exits 0, at any moment, also while starting.
)";

// Takes the whole text or nothing: "2x" stops from_chars before the end and is refused. The range
// test is written as a negated "inside" because every comparison with NaN is false, so "nan" fails
// it, where a test for v < 0 or v > 1e6 would let it through. On failure *out keeps its value.
bool ParseRate(std::string_view text, double* out) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !(v >= 0 && v <= 1e6)) return false;
  *out = v;
  return true;
}

// Accepts lo to hi, both included. A number too large for an int comes back as an error code from
// from_chars, not as a wrapped value, and trailing characters, an empty text or a leading '+' are
// refused as well. *out is written only on success, so main's -1 for "not given" survives a failed
// parse.
bool ParseNumber(std::string_view text, int lo, int hi, int* out) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Every open connection is a file descriptor; the usual soft limit of 1024 would cap
// the players served at once far below what the threads can handle.
void RaiseOpenFileLimit() {
  rlimit limit{};
  // A process may raise its soft limit as far as the hard one without privileges. When either call
  // fails the old limit simply stays in force and the service starts with it.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Migrates only: the board's entries are left as they are, whatever the capacity.
int InitStore(qh::lb::ServiceConfig config) {
  // Changes this function's own copy; 0 stands for no limit, so opening the store has no capacity
  // to enforce.
  config.capacity = 0;
  std::string error;
  qh::lb::SchemaVersions versions;
  if (!qh::lb::OpenStore(config, &error, &versions)) {
    std::cerr << "quickhands-leaderboard: " << error << "\n";
    return 1;
  }
  if (versions.found == versions.now) {
    std::printf("store schema already at version %d\n", versions.now);
  } else {
    std::printf("store schema migrated from version %d to %d:\n", versions.found, versions.now);
    // Lists only the steps above the version found: with 2 found and 4 now, it prints migrations 3
    // and 4.
    for (const qh::lb::Migration& m : qh::lb::Migrations())
      if (m.version > versions.found) std::printf("  %d  %s\n", m.version, m.what);
  }
  return 0;
}

// The signals, from the first moment: a stop before the service is serving ends the
// process at once (nothing is acknowledged yet, and both stores keep only whole
// commits); later it stops the service cleanly. SIGHUP reloads while serving.
class Lifecycle {
 public:
  // Has to be built before anything that starts a thread. A thread created earlier would keep the
  // signals unblocked, and a SIGTERM delivered to it would end the process by the default action
  // instead of reaching sigwait.
  Lifecycle() {
    sigemptyset(&signals_);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals_, s);
    // Blocked before any other thread exists, so each inherits the mask and only
    // the watcher receives them.
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }
  ~Lifecycle() {
    // Destroying a std::thread that is still joinable calls std::terminate, and a join would never
    // return because the loop in Watch has no way out; detaching is what lets main return.
    if (watcher_.joinable()) watcher_.detach();  // blocked in sigwait until the process ends
  }

  // Starts the one thread that receives the signals. Call it once, before the service starts, so
  // that a stop during a slow start is acted on. The thread keeps references to this object and to
  // the service.
  void Watch(qh::lb::Service& service) {
    watcher_ = std::thread([this, &service] {
      while (true) {
        int sig = 0;
        if (sigwait(&signals_, &sig) != 0) continue;
        // Taken only after a signal has arrived, so waiting for one never blocks Serve. It is then
        // held for the whole handling, a reload included, so serving_ cannot change between the
        // test and the action that depends on it.
        std::unique_lock lock(mutex_);
        if (sig == SIGHUP) {
          // One sent while starting is applied once serving: the start may have read
          // the settings before the operator changed them.
          if (!serving_) reload_pending_ = true;
          else if (!stop_) service.Reload();
          continue;
        }
        if (!serving_) {
          service.Log(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + " while starting");
          // Ends the process without running destructors or exit handlers, as the main thread may
          // still be in the middle of starting the service. Since the lock is held, Serve cannot
          // mark the service as serving in between.
          std::_Exit(0);
        }
        // The first stop signal is the one reported: SIGINT followed by SIGTERM still returns
        // SIGINT from Serve. The loop goes on afterwards, so further signals are taken off the
        // queue and change nothing.
        if (stop_ == 0) stop_ = sig;
        cv_.notify_all();
      }
    });
  }

  // Marks the service as serving and waits for SIGTERM or SIGINT; returns which.
  int Serve(qh::lb::Service& service) {
    // Setting serving_ and applying a waiting reload happen under one lock. A SIGHUP therefore
    // falls either before this point, and is remembered in reload_pending_, or after it, and is
    // handled by the watcher; the two threads never reload at the same time.
    std::unique_lock lock(mutex_);
    serving_ = true;
    if (reload_pending_ && !stop_) service.Reload();
    // The wait releases the mutex, without which the watcher could not record a stop. The
    // predicate is tested before sleeping and after each wake-up, so neither an early notify nor a
    // spurious wake-up leads to a wrong return.
    cv_.wait(lock, [this] { return stop_ != 0; });
    return stop_;
  }

 private:
  // The same set is blocked in the constructor and waited for in Watch. The two must match:
  // sigwait expects its signals to be blocked.
  sigset_t signals_;
  std::thread watcher_;
  // Guards serving_, reload_pending_ and stop_, which the main thread and the watcher share.
  std::mutex mutex_;
  std::condition_variable cv_;
  bool serving_ = false;
  // Several SIGHUPs during the start collapse into this one flag and so into a single reload.
  bool reload_pending_ = false;
  // The number of the first stop signal, or 0 while there is none; signal numbers start at 1, so 0
  // is free for that.
  int stop_ = 0;
};

// Returns 2 for a mistake on the command line, while main returns 1 when loading, starting or
// seeding fails, so a calling script can tell the two apart.
int Usage(const std::string& message) {
  std::cerr << "quickhands-leaderboard: " << message << "\n(see --help)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes ahead of the admin branch so that it holds for the admin commands as well as for the
  // service.
  qh::lb::UsePostgres();
  if (argc > 1 && std::string_view(argv[1]) == "admin")
    return qh::lb::RunAdmin(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
  qh::lb::ServiceConfig config;
  config.data_dir = ".";
  // -1 means "not given". The parsers below refuse negative numbers, so no option can produce it,
  // and 0 stays a real value: --capacity 0 overrides a capacity from the config file, while
  // leaving the option out does not.
  int port = -1, capacity = -1, threads = -1, max_score = -1, max_connections = -1, max_in_flight = -1;
  double add_rate = -1;
  std::optional<qh::lb::NameRule> names;
  // Collected apart from config because the list replaces the config file's after loading, instead
  // of adding to it.
  std::vector<std::string> trusted_proxies;
  std::string bind, store;
  bool seed_demo = false, init_store = false;

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool has_inline = false;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_inline = true;
    }
    // Fetches an option's value from behind the '=' or else from the next argument, moving i past
    // it so that the loop doesn't read it as an option. It returns false only when the arguments
    // run out. An empty value, as in "--port=", counts as found; the number parsers refuse it, and
    // the options that take text test for it themselves.
    auto next = [&](std::string_view* v) {
      if (has_inline) {
        *v = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (arg == "--seed-demo") {
      seed_demo = true;
    } else if (arg == "--init-store") {
      init_store = true;
    } else if (arg == "--no-ddl") {
      config.no_ddl = true;
    } else if (arg == "--port") {
      if (!next(&v) || !ParseNumber(v, 0, 65535, &port)) return Usage("--port needs a number from 0 to 65535");
    } else if (arg == "--capacity") {
      if (!next(&v) || !ParseNumber(v, 0, 1000000000, &capacity))
        return Usage("--capacity needs a number, 0 for no limit");
    } else if (arg == "--max-score") {
      // The upper bound is the largest 32-bit int, the type the score limit is parsed into.
      if (!next(&v) || !ParseNumber(v, 0, 2147483647, &max_score))
        return Usage("--max-score needs a number from 0 to 2147483647");
    } else if (arg == "--add-rate") {
      if (!next(&v) || !ParseRate(v, &add_rate)) return Usage("--add-rate needs a number of adds a second, 0 for no limit");
    } else if (arg == "--trusted-proxy") {
      // Parsed here only to reject a bad block at once with a usage message; what is kept is the
      // text.
      if (!next(&v) || !qh::lb::Cidr::Parse(v))
        return Usage("--trusted-proxy needs an address or address block, such as 10.0.0.0/8");
      trusted_proxies.emplace_back(v);
    } else if (arg == "--max-connections") {
      if (!next(&v) || !ParseNumber(v, 0, 10000000, &max_connections))
        return Usage("--max-connections needs a number, 0 for the open-file limit");
    } else if (arg == "--max-in-flight") {
      if (!next(&v) || !ParseNumber(v, 0, 1000000, &max_in_flight))
        return Usage("--max-in-flight needs a number, 0 for no cap");
    } else if (arg == "--names") {
      // The assignment inside the condition is meant: an unknown word leaves names empty, which
      // reads as false and ends in the usage message.
      if (!next(&v) || !(names = qh::lb::ParseNameRule(v))) return Usage("--names needs game or any");
    } else if (arg == "--threads") {
      if (!next(&v) || !ParseNumber(v, 1, 4096, &threads)) return Usage("--threads needs a number from 1 to 4096");
    } else if (arg == "--bind") {
      if (!next(&v) || v.empty()) return Usage("--bind needs an address");
      bind = v;
    } else if (arg == "--store") {
      if (!next(&v) || !qh::lb::IsPostgresAddress(v)) return Usage("--store needs a postgres:// address");
      if (qh::lb::AddressHoldsPassword(v))
        return Usage("--store must not hold a password, which other users could read; put it in PGPASSWORD or "
                     "~/.pgpass");
      store = v;
    } else if (arg == "--web-root") {
      if (!next(&v) || v.empty()) return Usage("--web-root needs a folder");
      config.web_root = std::string(v);
    } else if (arg == "--settings") {
      if (!next(&v) || v.empty()) return Usage("--settings needs a file");
      config.settings_file = std::string(v);
    } else if (arg == "--log-file") {
      if (!next(&v) || v.empty()) return Usage("--log-file needs a file");
      config.log_file = std::string(v);
    } else if (arg == "--metrics-allow") {
      if (!next(&v) || !qh::lb::Cidr::Parse(v))
        return Usage("--metrics-allow needs an address or an address block such as 10.0.0.0/8");
      // Written straight into config before the settings are loaded, like the other options
      // without a local variable; nothing after the load applies them again.
      config.metrics_allow.emplace_back(v);
    } else if (arg == "--verifier") {
      if (!next(&v) || v.empty()) return Usage("--verifier needs the game's executable");
      config.verifier = std::string(v);
    } else if (arg == "--verifiers") {
      int n = 0;
      if (!next(&v) || !ParseNumber(v, 1, 1024, &n)) return Usage("--verifiers needs a number from 1 to 1024");
      config.verifiers = n;
    } else if (arg == "--require-verified") {
      config.require_verified = true;
    } else if (arg == "--data-dir") {
      if (!next(&v) || v.empty()) return Usage("--data-dir needs a folder");
      config.data_dir = std::string(v);
    } else if (arg.find("code") != std::string_view::npos) {
      // Reached by any option not matched above whose name contains "code", such as
      // --private-code, so it has to stay behind the known options. The message doesn't repeat the
      // argument, and by now arg has lost whatever followed the '=', so neither this reply nor the
      // next one prints a code given that way.
      return Usage("codes are not taken from the command line; set QUICKHANDS_LB_PRIVATE_CODE and "
                   "QUICKHANDS_LB_PUBLIC_CODE or use the config file");
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }

  // Checked after the loop, when all options are known, so the order in which they were given
  // makes no difference.
  if (init_store && (config.no_ddl || seed_demo)) return Usage("--init-store runs alone, without --no-ddl or --seed-demo");
  if (config.require_verified && config.verifier.empty())
    return Usage("--require-verified needs --verifier: the board would take no score at all");

  // Settings are layered from here on: a default first, then the loaded configuration, then the
  // command line. The port starts at 8080; a file with 9000 changes that, and --port 9100 beats
  // both. A default set after the load would wipe out the file's value.
  config.port = 8080;
  // A public host gets a limit per address unless told otherwise; the game's own
  // board on a player's machine has none.
  config.add_rate = 2;
  std::string error;
  // Needs data_dir and settings_file to be final, since they say where the settings file lies;
  // that is why the loop writes those two directly into config.
  if (!qh::lb::LoadServiceConfig(&config, &error)) {
    std::cerr << "quickhands-leaderboard: " << error << "\n";
    return 1;
  }
  // Each option replaces the loaded value only if it was given. The tests use >= 0 so that an
  // explicit 0 counts, as in --port 0 for a free port.
  if (port >= 0) config.port = port;
  if (capacity >= 0) config.capacity = capacity;
  if (max_score >= 0) config.add_rules.max_score = max_score;
  if (add_rate >= 0) config.add_rate = add_rate;
  if (names) config.add_rules.names = *names;
  // A single --trusted-proxy drops the whole list from the config file, so every proxy must then
  // be named on the command line.
  if (!trusted_proxies.empty()) config.trusted_proxies = trusted_proxies;
  if (max_connections >= 0) config.max_connections = max_connections;
  if (max_in_flight >= 0) config.max_in_flight = max_in_flight;
  if (threads > 0) config.threads = threads;
  if (!bind.empty()) config.bind_address = bind;
  // Assigned even when empty, unlike the values above, so only --store decides here; empty leaves
  // the board in the SQLite file.
  config.store = store;
  if (init_store) return InitStore(config);  // signals keep their default: they end it
  // Done before the service exists, so that a connection cap taken from the open-file limit is
  // based on the raised one.
  RaiseOpenFileLimit();

  // The order of these steps matters. Lifecycle blocks the signals before the service can start
  // threads, and Watch runs before Start so that a stop is noticed while starting. Being declared
  // first, life is also destroyed after service.
  Lifecycle life;
  qh::lb::Service service(config);
  life.Watch(service);
  if (!service.Start(&error)) {
    std::cerr << "quickhands-leaderboard: " << error << "\n";
    return 1;
  }
  // Seeding goes through the service and so needs it started. It comes before the line on stdout,
  // so whoever waits for that line finds the demo players already there.
  if (seed_demo && qh::lb::SeedDemoPlayers(service, 1, &error) < 0) {
    std::cerr << "quickhands-leaderboard: seeding failed: " << error << "\n";
    return 1;
  }
  // Asks the service for the port instead of printing config.port, which is still 0 when a free
  // port was requested.
  std::printf("listening on %s:%d\n", config.bind_address.c_str(), service.port());
  // Standard output is fully buffered when it is a pipe or a file; without the flush a parent
  // process waiting for the address would not see it while the service runs.
  std::fflush(stdout);

  // Blocks the main thread for as long as the service runs; requests are handled on the service's
  // own threads.
  int sig = life.Serve(service);
  service.Log(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
  // Serve has released its mutex by now, so the watcher goes on receiving signals: a second Ctrl-C
  // during the stop is absorbed and does not cut it short.
  service.Stop();
  return 0;
}
