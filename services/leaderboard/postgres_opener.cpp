#include "services/leaderboard/postgres_opener.h"

#include "services/leaderboard/open_store.h"
#include "services/leaderboard/postgres_store.h"

namespace qh::lb {
namespace {

std::unique_ptr<Store> OpenPostgres(const std::string& address, int capacity, SchemaDdl ddl, SchemaVersions* versions,
                                    std::string* error) {
  auto store = std::make_unique<PostgresStore>();
  if (!store->Open(address, capacity, ddl, versions, error)) return nullptr;
  return store;
}

}  // namespace

void UsePostgres() { SetPostgresOpener(&OpenPostgres); }

}  // namespace qh::lb
