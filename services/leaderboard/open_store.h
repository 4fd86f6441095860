#pragma once
// The store a service's settings name: PostgreSQL for a postgres:// address, else the
// SQLite file in the data folder.

#include <memory>
#include <string>
#include <string_view>

#include "services/leaderboard/config.h"
#include "services/leaderboard/schema.h"
#include "services/leaderboard/store.h"

namespace qh::lb {

bool IsPostgresAddress(std::string_view address);
// The PostgreSQL store lives in a library of its own (qh_lbpostgres): the game embeds the
// SQLite store alone and does not load the client. A program that links it hands its
// opener over once, before the first store is opened (UsePostgres, postgres_opener.h);
// without one a postgres:// address is refused with a message.
using PostgresOpener = std::unique_ptr<Store> (*)(const std::string& address, int capacity, SchemaDdl ddl,
                                                  SchemaVersions* versions, std::string* error);
void SetPostgresOpener(PostgresOpener opener);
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
