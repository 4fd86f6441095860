#include "services/leaderboard/postgres_schema.h"

#include <pqxx/pqxx>

namespace qh::lb {

namespace {

// Held by a migrating service for its transaction; no other lock of ours uses it.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7165512020)";

int ReadVersion(pqxx::transaction_base& t) {
  // Read from the catalog table, not through to_regclass: after waiting for another
  // service's migration, the session's cache of names may still say it is missing,
  // and the migrations would run twice.
  if (!t.exec("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_tables"
              " WHERE schemaname = current_schema() AND tablename = 'schema_version')")[0][0].as<bool>())
    return 0;
  return t.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int>();
}

}  // namespace

bool PreparePostgresSchema(pqxx::connection& c, SchemaDdl ddl, SchemaVersions* versions, std::string* error) {
  auto refuse = [&](int found) {
    std::string why = CheckSchemaVersion(found, ddl);
    if (!why.empty() && error) *error = why;
    return why.empty();
  };
  try {
    int found = 0;
    {
      pqxx::nontransaction n(c);
      found = ReadVersion(n);
    }
    if (!refuse(found)) return false;
    if (versions) *versions = {found, found};
    const int latest = LatestSchemaVersion();
    // A schema already current is left alone, so a serving role that may not run DDL
    // starts even without --no-ddl.
    if (ddl == SchemaDdl::Never || found == latest) return true;
    pqxx::work w(c);
    w.exec(kMigrationLock);
    found = ReadVersion(w);  // another service may have migrated meanwhile
    if (!refuse(found)) return false;
    if (found < latest) {
      w.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
      for (const Migration& m : Migrations()) {
        if (m.version > found) w.exec(m.postgres);
      }
      w.exec("DELETE FROM schema_version");
      w.exec("INSERT INTO schema_version VALUES(" + std::to_string(latest) + ")");
    }
    w.commit();
    if (versions) *versions = {found, latest};
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot set up the board's schema in PostgreSQL: ") + e.what();
    return false;
  }
}

}  // namespace qh::lb
