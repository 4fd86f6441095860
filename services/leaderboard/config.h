#pragma once
// Settings of the leaderboard service, shared by the executable and the game that embeds it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/leaderboard/codes.h"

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
  int capacity = 0;                     // entries kept at most; 0: no limit
  // Where the board is kept: empty for the SQLite file in data_dir, or a PostgreSQL
  // address (postgres://... or postgresql://...) that several services may share.
  std::string store;
  int threads = 0;                      // threads serving HTTP; 0: one per core
  // Start on the store's schema as it is, running no DDL (for a role that may only read
  // and write rows); a schema of another version is refused. Else an older one is migrated.
  bool no_ddl = false;
  LogFn log;                            // empty: lines go to stderr
  std::filesystem::path web_root;       // the browser build's files, served beside the board; empty: none
  // Unix time now, which dates adds and turns the week boards; empty: the system's.
  std::function<std::int64_t()> clock;
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnv(const char* name);

// Fills codes, port and capacity of *config from config->data_dir/leaderboard-service.json
// (keys "privateCode", "publicCode", "port", "capacity"; a missing file is fine), then
// takes the codes from the environment, which wins over the file. Fields neither gives
// keep their values. False with *error on a malformed file or a bad value.
bool LoadServiceConfig(ServiceConfig* config, std::string* error, const EnvLookup& env = ProcessEnv);

// Checks the values Service::Start relies on; empty when fine.
std::string CheckServiceConfig(const ServiceConfig& config);

}  // namespace qh::lb
