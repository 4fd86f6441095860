#pragma once
// Brings the board's schema in a PostgreSQL database up to this service's version, or
// only checks it (see schema.h). Services starting together migrate one at a time.

#include <string>

#include <pqxx/connection>

#include "services/leaderboard/schema.h"

namespace qh::lb {

bool PreparePostgresSchema(pqxx::connection& c, SchemaDdl ddl, SchemaVersions* versions, std::string* error);

}  // namespace qh::lb
