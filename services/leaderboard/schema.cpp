#include "services/leaderboard/schema.h"

namespace qh::lb {

namespace {

// Append new migrations at the end; never edit one that has shipped.
// Take the next free number.
constexpr Migration kMigrations[] = {
    {1, "entries and their rank index",
     "CREATE TABLE IF NOT EXISTS entries("
     " name TEXT PRIMARY KEY NOT NULL,"
     " score INTEGER NOT NULL,"
     " seconds INTEGER NOT NULL,"
     " text TEXT NOT NULL,"
     " date INTEGER NOT NULL,"
     " reached INTEGER NOT NULL);"
     "CREATE INDEX IF NOT EXISTS entries_rank ON entries(score DESC, reached ASC);",
     // IF NOT EXISTS: a board made before versions existed is taken over as version 1.
     "CREATE TABLE IF NOT EXISTS entries("
     " name TEXT PRIMARY KEY NOT NULL,"
     " score INTEGER NOT NULL,"
     " seconds INTEGER NOT NULL,"
     " text TEXT NOT NULL,"
     " date BIGINT NOT NULL,"
     " reached BIGINT NOT NULL);"
     "CREATE INDEX IF NOT EXISTS entries_rank ON entries(score DESC, reached ASC);"
     "CREATE INDEX IF NOT EXISTS entries_reached ON entries(reached);"},
    {2, "names banned by moderation; the order of reaching drawn from a sequence",
     "CREATE TABLE bans(name TEXT PRIMARY KEY NOT NULL);",
     "CREATE TABLE bans(name TEXT PRIMARY KEY NOT NULL);"
     // Each add draws its place as it writes, with no lock between services; the
     // sequence goes on from the board's entries.
     "CREATE SEQUENCE entries_reached_seq;"
     "SELECT setval('entries_reached_seq', COALESCE((SELECT MAX(reached) FROM entries), 0) + 1, false);"
     // Served a change feed that read the entries reached since the last seen, which
     // writers without a lock between them would make skip entries.
     "DROP INDEX entries_reached;"},
    // Each name's best of a week, for this week's board and the last one's. Its country
    // boards are kept in memory only.
    {3, "week boards",
     "CREATE TABLE week_entries("
     " week INTEGER NOT NULL,"
     " name TEXT NOT NULL,"
     " score INTEGER NOT NULL,"
     " seconds INTEGER NOT NULL,"
     " text TEXT NOT NULL,"
     " date INTEGER NOT NULL,"
     " reached INTEGER NOT NULL,"
     " PRIMARY KEY(week, name));"
     "CREATE INDEX week_entries_rank ON week_entries(week, score DESC, reached ASC);",
     "CREATE TABLE week_entries("
     " week BIGINT NOT NULL,"
     " name TEXT NOT NULL,"
     " score INTEGER NOT NULL,"
     " seconds INTEGER NOT NULL,"
     " text TEXT NOT NULL,"
     " date BIGINT NOT NULL,"
     " reached BIGINT NOT NULL,"
     " PRIMARY KEY(week, name));"
     "CREATE INDEX week_entries_rank ON week_entries(week, score DESC, reached ASC);"},
    // The embedded store keeps the ranks of its capped boards in memory: an index on rank
    // cost each add two pages of WAL at random places. PostgreSQL keeps its indexes.
    {4, "ranks of the embedded store kept in memory",
     "DROP INDEX IF EXISTS entries_rank; DROP INDEX IF EXISTS week_entries_rank;",
     "SELECT 1;"},
};

}  // namespace

std::span<const Migration> Migrations() { return kMigrations; }

int LatestSchemaVersion() { return kMigrations[std::size(kMigrations) - 1].version; }

std::string CheckSchemaVersion(int found, SchemaDdl ddl) {
  const int latest = LatestSchemaVersion();
  const std::string service = "this service's is " + std::to_string(latest);
  if (found > latest)
    return "the store's schema is version " + std::to_string(found) + ", newer than this service knows (" + service +
           "); run a newer quickhands-leaderboard";
  if (found == latest || ddl == SchemaDdl::IfOld) return {};
  if (found == 0)
    return "the store has no leaderboard schema (or one made before schema versions); run "
           "quickhands-leaderboard --init-store as the schema's owner first";
  return "the store's schema is version " + std::to_string(found) + ", " + service +
         "; run quickhands-leaderboard --init-store as the schema's owner first";
}

}  // namespace qh::lb
