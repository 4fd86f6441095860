#include "services/leaderboard/pg_link.h"

#include <algorithm>

namespace qh::lb {

std::string WithConnectTimeout(const std::string& address) {
  if (address.find("connect_timeout=") != std::string::npos) return address;
  const char sep = address.find('?') == std::string::npos ? '?' : '&';
  return address + sep + "connect_timeout=" + std::to_string(kDefaultConnectTimeoutSeconds);
}

namespace {

// libpq's words for a password it did not find, which most often means a database,
// user or host that ~/.pgpass has no line for.
std::string Explain(std::string what) {
  while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
  if (what.find("no password supplied") != std::string::npos)
    what += " (no password for this host, port, database and user in PGPASSWORD or ~/.pgpass: are they right?)";
  if (what.find("timeout expired") != std::string::npos) what += " (no answer within connect_timeout)";
  return "cannot reach PostgreSQL: " + what;
}

}  // namespace

std::unique_ptr<pqxx::connection> PgReconnect::Open(const std::string& address, std::string* error) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) {
    if (error) *error = last_error_;
    return nullptr;
  }
  attempts_.fetch_add(1, std::memory_order_relaxed);
  try {
    auto c = std::make_unique<pqxx::connection>(WithConnectTimeout(address));
    pause_ = std::chrono::milliseconds(0);
    next_ = {};
    return c;
  } catch (const std::exception& e) {
    last_error_ = Explain(e.what());
    pause_ = pause_.count() == 0 ? kFirstPause : std::min(pause_ * 2, kLongestPause);
    next_ = std::chrono::steady_clock::now() + pause_;
    if (error) *error = last_error_;
    return nullptr;
  }
}

}  // namespace qh::lb
