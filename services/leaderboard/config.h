#pragma once
// Settings of the leaderboard service, shared by the executable and the game that embeds it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/leaderboard/codes.h"
#include "services/leaderboard/protocol.h"

namespace qh::lb {

inline constexpr const char* kConfigFileName = "leaderboard-service.json";
inline constexpr const char* kPrivateCodeEnv = "QUICKHANDS_LB_PRIVATE_CODE";
inline constexpr const char* kPublicCodeEnv = "QUICKHANDS_LB_PUBLIC_CODE";

// One line of the service's log, without a trailing newline. Never holds a code.
using LogFn = std::function<void(std::string_view line)>;

struct ServiceConfig {
  std::filesystem::path data_dir;       // holds the board file and the optional config file
  std::string bind_address = "127.0.0.1";
  int port = 0;                         // 0: pick a free port, see Service::port()
  std::string private_code{kDefaultPrivateCode};
  std::string public_code{kDefaultPublicCode};
  // Entries kept at most; 0: no limit, which lets a flood grow the board past what a
  // game can fetch.
  int capacity = 1000;
  AddRules add_rules;                   // names and the highest score an add may carry
  // Adds a second per client address, in bursts of 10 x that; 0: no limit (the game's
  // own board on the player's machine).
  double add_rate = 0;
  // Address blocks ("10.0.0.0/8") of the proxies whose X-Forwarded-For names the client.
  std::vector<std::string> trusted_proxies;
  // Connections open at once (see HttpLimits); 0: the open-file limit less what the
  // store, the log and the web files need.
  int max_connections = 0;
  // Requests of one client address being answered at once; 0: no cap.
  int max_in_flight = 256;
  // Where the board is kept: empty for the SQLite file in data_dir, or a PostgreSQL
  // address (postgres://... or postgresql://...) that several services may share.
  std::string store;
  int threads = 0;                      // threads serving HTTP; 0: one per usable CPU (UsableCpus)
  // Start on the store's schema as it is, running no DDL (for a role that may only read
  // and write rows); a schema of another version is refused. Else an older one is migrated.
  bool no_ddl = false;
  LogFn log;                            // empty: lines go to log_file, else stderr
  std::filesystem::path log_file;       // appended to, and opened again on Service::Reload
  // The codes' file; empty: data_dir / leaderboard-service.json.
  std::filesystem::path settings_file;
  std::vector<std::string> metrics_allow;  // peers besides loopback that may read /metrics
  int summary_seconds = 60;                // the log's summary line comes this often
  std::filesystem::path web_root;       // the browser build's files, served beside the board; empty: none
  // Verified adds (verified_adds.h): the game's executable, which checks a replay with
  // --verify; empty: the service takes none. Checks run in `verifiers` processes at once
  // (0: half the cores, at least one).
  std::filesystem::path verifier;
  int verifiers = 0;
  // The plain add is refused: the board takes verified scores only.
  bool require_verified = false;
  // Unix time now, which dates adds and turns the week boards; empty: the system's.
  std::function<std::int64_t()> clock;
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnv(const char* name);

// Fills *config from config->settings_file (by default
// config->data_dir/leaderboard-service.json; keys "privateCode",
// "publicCode", "port", "capacity", "maxScore", "addRate", "trustedProxies" (a list of
// address blocks), "names" ("game" or "any"), "maxConnections", "maxInFlight"; a missing
// file is fine), then
// takes the codes from the environment, which wins over the file. Fields neither gives
// keep their values. False with *error on a malformed file or a bad value.
bool LoadServiceConfig(ServiceConfig* config, std::string* error, const EnvLookup& env = ProcessEnv);

// "game" or "any".
std::optional<NameRule> ParseNameRule(std::string_view text);

// Checks the values Service::Start relies on; empty when fine.
std::string CheckServiceConfig(const ServiceConfig& config);

}  // namespace qh::lb
