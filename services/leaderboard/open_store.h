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
// postgres://user:secret@host/db or ...?password=secret, which other users could read
// on a command line.
bool AddressHoldsPassword(std::string_view address);
// Null with *error when it cannot be opened. The schema is migrated unless
// config.no_ddl; *versions (may be null) tells what it was found at and is now.
std::unique_ptr<Store> OpenStore(const ServiceConfig& config, std::string* error, SchemaVersions* versions = nullptr);
// The same store for the moderation command, beside any service that has it open; a
// data folder without a board is refused rather than given an empty one.
std::unique_ptr<Store> OpenStoreToModerate(const ServiceConfig& config, std::string* error);

}  // namespace qh::lb
