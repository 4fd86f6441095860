#pragma once
// The board's schema, as an ordered list of migrations that both stores apply, and the
// version the store records in its table `schema_version` (one row).
//
// A service either brings an older schema up to date at start (the default), or, with
// --no-ddl, runs no DDL at all and refuses a schema of any version but its own, so it
// can run under a role that may only read and write rows. `--init-store` migrates and
// exits. A schema newer than the service knows is always refused.

#include <span>
#include <string>

namespace qh::lb {

struct Migration {
  int version;           // 1, 2, 3, ... in order, no gaps
  const char* what;      // for the log of --init-store
  const char* sqlite;    // statements for the embedded store
  const char* postgres;  // statements for the shared store
};

std::span<const Migration> Migrations();
int LatestSchemaVersion();

enum class SchemaDdl {
  IfOld,  // apply the migrations the store lacks
  Never,  // touch nothing; anything but the latest version is refused
};

// What the store's schema was found at when it was opened, and what it is now.
struct SchemaVersions {
  int found = 0;
  int now = 0;
};

// Empty when a store at `found` may be served as it is (after migrating, with IfOld);
// else the message that refuses it.
std::string CheckSchemaVersion(int found, SchemaDdl ddl);

}  // namespace qh::lb
