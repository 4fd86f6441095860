#include "services/leaderboard/open_store.h"

#include <atomic>

#include "services/leaderboard/sqlite_store.h"

namespace qh::lb {
namespace {
std::atomic<PostgresOpener> postgres_opener{nullptr};
}  // namespace

void SetPostgresOpener(PostgresOpener opener) { postgres_opener.store(opener); }

bool IsPostgresAddress(std::string_view address) {
  return address.starts_with("postgres://") || address.starts_with("postgresql://");
}

bool AddressHoldsPassword(std::string_view address) {
  if (address.find("password=") != std::string_view::npos) return true;
  std::string_view rest = address.substr(address.find("://") + 3);
  std::string_view authority = rest.substr(0, rest.find('/'));
  auto at = authority.rfind('@');
  return at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos;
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
  const PostgresOpener open = postgres_opener.load();
  if (!open) {
    if (error) *error = "this program keeps its board in SQLite only; a postgres:// store needs quickhands-leaderboard";
    return nullptr;
  }
  return open(config.store, config.capacity, ddl, versions, error);
}

std::unique_ptr<Store> OpenStoreToModerate(const ServiceConfig& config, std::string* error) {
  if (!config.store.empty()) {
    ServiceConfig unlimited = config;
    unlimited.capacity = 0;  // the services keep the capacity; moderation only removes
    return OpenStore(unlimited, error);
  }
  auto store = std::make_unique<SqliteStore>();
  if (!store->OpenToModerate(config.data_dir, config.no_ddl ? SchemaDdl::Never : SchemaDdl::IfOld, error))
    return nullptr;
  return store;
}

}  // namespace qh::lb
