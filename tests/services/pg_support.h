#pragma once
// A PostgreSQL server of the test's own: initdb in a temporary folder, the server on a
// free loopback port, stopped by the pid it was started with. As root it runs as the
// postgres user, since PostgreSQL refuses root.

#include <sys/types.h>

#include <memory>
#include <string>

#include "lb_support.h"

namespace qh::lb::test {

class PgServer {
 public:
  // Null with *why when PostgreSQL is not installed or will not start.
  static std::unique_ptr<PgServer> Start(std::string* why);
  ~PgServer();
  // postgres://qh@127.0.0.1:PORT/postgres
  std::string address() const;
  // A fast shutdown, then the same server on the same port again.
  bool Restart(std::string* why);
  // The two halves of Restart, for an outage of the test's length.
  void Halt() { Stop(); }
  bool Resume(std::string* why) { return Launch(why); }
  // Stops every process of the server (it takes no new connection and answers nothing
  // on the open ones), and lets them go on.
  void Freeze();
  void Thaw();
  // Runs SQL as the superuser qh; false with *why on an error.
  bool Exec(const std::string& sql, std::string* why = nullptr) const;
  // The address with another role in it (every role logs in without a password here).
  std::string address_as(const std::string& role) const;

 private:
  PgServer() = default;
  bool Launch(std::string* why);
  void Stop();

  std::string bin_;
  TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace qh::lb::test

// Skips the test, with the reason, when there is no PostgreSQL to run.
#define QH_START_PG(var)                                      \
  std::string var##_why;                                      \
  auto var = ::qh::lb::test::PgServer::Start(&var##_why);     \
  if (!var) GTEST_SKIP() << var##_why
