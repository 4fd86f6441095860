// The store's schema version over both stores: migrated at start or by --init-store,
// only checked with --no-ddl, a newer one always refused, and a PostgreSQL role with
// row rights alone serving the board.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <thread>

#include "lb_support.h"
#include "pg_support.h"
#include "services/leaderboard/schema.h"

namespace qh::lb::test {
namespace {

// The grants the README gives a serving role, on a database the owner set up.
constexpr const char* kServingRoleGrants =
    "GRANT CONNECT ON DATABASE postgres TO leaderboard_app;"
    "GRANT USAGE ON SCHEMA public TO leaderboard_app;"
    "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO leaderboard_app;"
    "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO leaderboard_app;";

// The schema as services made it before it had a version.
constexpr const char* kUnversionedBoard =
    "CREATE TABLE entries(name TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL, seconds INTEGER NOT NULL,"
    " text TEXT NOT NULL, date BIGINT NOT NULL, reached BIGINT NOT NULL);"
    "INSERT INTO entries VALUES('Veteran', 77, 3, '', 0, 1);";

bool Exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

class StoreSchema : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!GetParam()) return;
    std::string why;
    pg_ = PgServer::Start(&why);
    if (!pg_) GTEST_SKIP() << why;
  }
  std::vector<std::string> Args(std::vector<std::string> more = {}) const {
    std::vector<std::string> args{"--port", "0", "--data-dir", dir_.path().string()};
    if (pg_) args.insert(args.end(), {"--store", pg_->address()});
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  void Sql(const std::string& sql) {
    std::string why;
    if (pg_) {
      ASSERT_TRUE(pg_->Exec(sql, &why)) << why;
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_.path() / "leaderboard.sqlite3").c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    std::string text = msg ? msg : "";
    sqlite3_free(msg);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
  }

  TempDir dir_;
  std::unique_ptr<PgServer> pg_;
};

TEST_P(StoreSchema, InitStoreMigratesOnceAndNoDdlServesOnlyThatVersion) {
  const std::string latest = std::to_string(LatestSchemaVersion());
  RunResult refused = RunToEnd(Args({"--no-ddl"}));
  EXPECT_EQ(refused.exit_code, 1) << refused.output;
  EXPECT_NE(refused.output.find("--init-store"), std::string::npos) << refused.output;

  RunResult init = RunToEnd(Args({"--init-store"}));
  EXPECT_EQ(init.exit_code, 0) << init.output;
  EXPECT_NE(init.output.find("migrated from version 0 to " + latest), std::string::npos) << init.output;
  RunResult again = RunToEnd(Args({"--init-store"}));
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_NE(again.output.find("already at version " + latest), std::string::npos) << again.output;

  {
    ChildService child(Args({"--no-ddl"}));
    ASSERT_TRUE(child.started()) << child.stdout_text();
    EXPECT_EQ(Get(child.port(), AddPath("Fresh", 5)).body, "OK");
    EXPECT_TRUE(Exited(child.Signal(SIGTERM), 0));
  }

  // A schema from a newer service is refused whatever the mode, and left as it is.
  Sql("UPDATE schema_version SET version = 99;");
  for (auto mode : {std::vector<std::string>{}, std::vector<std::string>{"--no-ddl"},
                    std::vector<std::string>{"--init-store"}}) {
    RunResult r = RunToEnd(Args(mode));
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("version 99, newer than this service"), std::string::npos) << r.output;
  }
}

TEST_P(StoreSchema, BoardFromBeforeVersionsIsTakenOverWithItsEntries) {
  Sql(kUnversionedBoard);
  RunResult refused = RunToEnd(Args({"--no-ddl"}));
  EXPECT_EQ(refused.exit_code, 1) << refused.output;
  EXPECT_NE(refused.output.find("no leaderboard schema"), std::string::npos) << refused.output;

  ChildService child(Args());
  ASSERT_TRUE(child.started());
  EXPECT_EQ(Board(child.port()), (std::vector<Row>{{"Veteran", 77, 3}}));
  EXPECT_TRUE(Exited(child.Signal(SIGTERM), 0));
  ChildService checked(Args({"--no-ddl"}));
  ASSERT_TRUE(checked.started());
  EXPECT_EQ(Board(checked.port()), (std::vector<Row>{{"Veteran", 77, 3}}));
}

INSTANTIATE_TEST_SUITE_P(, StoreSchema, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

// The first start of a fleet: each migrates or waits for the one that does.
TEST(StoreSchemaFleet, ServicesStartingTogetherOnAnEmptyDatabaseAllServe) {
  QH_START_PG(pg);
  TempDir dirs[4];
  std::vector<std::unique_ptr<ChildService>> fleet(4);
  std::vector<std::thread> starts;
  for (int i = 0; i < 4; ++i)
    starts.emplace_back([&, i] {
      fleet[i] = std::make_unique<ChildService>(
          std::vector<std::string>{"--port", "0", "--data-dir", dirs[i].path().string(), "--store", pg->address()});
    });
  for (auto& t : starts) t.join();
  for (auto& child : fleet) {
    ASSERT_TRUE(child->started()) << child->stdout_text();
    EXPECT_EQ(Get(child->port(), AddPath("Together", 1)).body, "OK");
  }
}

TEST(StoreSchemaRole, ServingRoleWithRowRightsOnlyServesTheBoard) {
  QH_START_PG(pg);
  TempDir dir;
  ASSERT_TRUE(pg->Exec("CREATE ROLE leaderboard_app LOGIN; REVOKE CREATE ON SCHEMA public FROM PUBLIC;"));
  auto args = [&](const std::string& role, std::vector<std::string> more) {
    std::vector<std::string> a{"--port", "0", "--data-dir", dir.path().string(), "--store", pg->address_as(role)};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  // Before the owner has made the schema, the serving role cannot, and says why.
  RunResult early = RunToEnd(args("leaderboard_app", {}));
  EXPECT_EQ(early.exit_code, 1) << early.output;
  EXPECT_NE(early.output.find("permission denied"), std::string::npos) << early.output;

  ASSERT_EQ(RunToEnd(args("qh", {"--init-store"})).exit_code, 0);
  ASSERT_TRUE(pg->Exec(kServingRoleGrants));
  // With the schema current, a start runs no DDL with or without --no-ddl.
  for (auto mode : {std::vector<std::string>{"--no-ddl"}, std::vector<std::string>{}}) {
    ChildService child(args("leaderboard_app", mode));
    ASSERT_TRUE(child.started()) << child.stdout_text();
    EXPECT_EQ(Get(child.port(), AddPath("Least", 10 + static_cast<long long>(mode.size()))).body, "OK");
    EXPECT_EQ(Board(child.port()).size(), 1u);
    EXPECT_TRUE(Exited(child.Signal(SIGTERM), 0));
  }
}

}  // namespace
}  // namespace qh::lb::test
