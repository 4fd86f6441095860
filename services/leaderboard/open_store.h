#pragma once
// The store a service's settings name: PostgreSQL for a postgres:// address, else the
// SQLite file in the data folder.

#include <memory>
#include <string>

#include "services/leaderboard/config.h"
#include "services/leaderboard/schema.h"
#include "services/leaderboard/store.h"

namespace qh::lb {

bool IsPostgresAddress(std::string_view address);
// Null with *error when it cannot be opened. The schema is migrated unless
// config.no_ddl; *versions (may be null) tells what it was found at and is now.
std::unique_ptr<Store> OpenStore(const ServiceConfig& config, std::string* error, SchemaVersions* versions = nullptr);

}  // namespace qh::lb
