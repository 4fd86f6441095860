#include "services/leaderboard/open_store.h"

#include "services/leaderboard/postgres_store.h"
#include "services/leaderboard/sqlite_store.h"

namespace qh::lb {

bool IsPostgresAddress(std::string_view address) {
  return address.starts_with("postgres://") || address.starts_with("postgresql://");
}

std::unique_ptr<Store> OpenStore(const ServiceConfig& config, std::string* error, SchemaVersions* versions) {
  const SchemaDdl ddl = config.no_ddl ? SchemaDdl::Never : SchemaDdl::IfOld;
  if (config.store.empty()) {
    auto store = std::make_unique<SqliteStore>();
    if (!store->Open(config.data_dir, config.capacity, ddl, versions, error)) return nullptr;
    return store;
  }
  if (!IsPostgresAddress(config.store)) {
    if (error) *error = "the store must be a postgres:// address";
    return nullptr;
  }
  auto store = std::make_unique<PostgresStore>();
  if (!store->Open(config.store, config.capacity, ddl, versions, error)) return nullptr;
  return store;
}

}  // namespace qh::lb
