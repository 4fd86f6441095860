/*
 * Runs one moderation command against the leaderboard store and turns its outcome into text and an
 * exit status. RunAdmin reads the whole command line first, so a usage error returns 2 before a
 * store is opened. It then opens the store and either prints the board through List or makes a
 * single Moderate call, whose found flag picks the message and the status. Results go to out and
 * complaints to err, which keeps a listing clean to pipe.
 */
#include "services/leaderboard/admin.h"

#include <charconv>
#include <ctime>
#include <ostream>

#include "services/leaderboard/open_store.h"

namespace qh::lb {

namespace {

constexpr const char* kUsage = R"(Usage: quickhands-leaderboard admin COMMAND [--data-dir DIR | --store ADDRESS]

Moderation of the board in DIR's leaderboard.sqlite3 (default: the current folder) or
in PostgreSQL at ADDRESS. Services running on that store take each change in within a
second; a service started later reads it with the board.
  list                    the board, one entry a line (rank, name, score, seconds,
                          text, date), then the banned names
  delete NAME             removes NAME's entry
  set-score NAME SCORE    gives NAME's entry another score
  ban NAME                removes NAME's entry and refuses its adds (403) from now on
  unban NAME              accepts NAME's adds again
NAME is matched exactly, case and all.
)";

// Seconds since 1970 in UTC, so 0 gives 1970-01-01T00:00:00Z. gmtime_r fills the local tm instead
// of a buffer shared between threads.
std::string FormatUtc(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

int Usage(std::ostream& err, const std::string& why) {
  err << "quickhands-leaderboard admin: " << why << "\n" << kUsage;
  return 2;
}

int List(Store& store, std::ostream& out, std::ostream& err) {
  std::vector<RankedEntry> board;
  std::vector<std::string> bans;
  std::string why;
  // Both reads finish before the first line is printed, so a store failure leaves out empty.
  if (!store.List(&board, &why) || !store.ListBans(&bans, &why)) {
    err << "quickhands-leaderboard admin: " << why << "\n";
    return 1;
  }
  // The rank is the position in the store's order, counted from 1, so equal scores still get
  // different ranks.
  int rank = 0;
  for (const RankedEntry& r : board) {
    if (r.week != 0) break;  // the week boards follow the all-time one
    out << ++rank << '\t' << r.entry.name << '\t' << r.entry.score << '\t' << r.entry.seconds << '\t' << r.entry.text
        << '\t' << FormatUtc(r.entry.date) << '\n';
  }
  for (const std::string& name : bans) out << "banned\t" << name << '\n';
  return 0;
}

}  // namespace

int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ServiceConfig config;
  config.data_dir = ".";
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
    if (a == "--data-dir" || a == "--store") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(err, a + " needs a value");
      // Steps over the value, so the loop doesn't take it for a command word.
      const std::string& v = args[++i];
      if (a == "--data-dir") {
        config.data_dir = v;
      } else if (!IsPostgresAddress(v)) {
        return Usage(err, "--store needs a postgres:// address");
      } else if (AddressHoldsPassword(v)) {
        // Other users of the machine can often read a running command's arguments.
        return Usage(err, "--store must not hold a password; put it in PGPASSWORD or ~/.pgpass");
      } else {
        config.store = v;
      }
    } else if (a.starts_with("--")) {
      return Usage(err, "unknown option " + a);
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) return Usage(err, "no command given");
  const std::string& command = words[0];
  struct Command {
    const char* name;
    std::size_t operands;
    Moderation what;
  };
  // The operand counts leave out the command itself: set-score needs three words in all. The list
  // command has no Moderation value and so no row here.
  static constexpr Command kCommands[] = {
      {"delete", 1, Moderation::Delete},
      {"set-score", 2, Moderation::SetScore},
      {"ban", 1, Moderation::Ban},
      {"unban", 1, Moderation::Unban},
  };
  const Command* found_command = nullptr;
  for (const Command& c : kCommands)
    if (command == c.name) found_command = &c;
  if (command == "list") {
    if (words.size() != 1) return Usage(err, "list takes no operands");
  } else if (!found_command) {
    return Usage(err, "unknown command " + command);
  } else if (words.size() != 1 + found_command->operands || words[1].empty()) {
    return Usage(err, command + (found_command->operands == 1 ? " needs a NAME" : " needs a NAME and a SCORE"));
  }
  std::int32_t score = 0;
  if (found_command && found_command->what == Moderation::SetScore) {
    const std::string& v = words[2];
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), score);
    // Parsing must use up the whole word: 12x stops at the x and is refused, as are an empty word
    // and a number beyond 32 bits.
    if (ec != std::errc() || end != v.data() + v.size()) return Usage(err, "SCORE must be a whole number");
  }

  std::string why;
  std::unique_ptr<Store> store = OpenStoreToModerate(config, &why);
  if (!store) {
    err << "quickhands-leaderboard admin: " << why << "\n";
    return 1;
  }
  // Unknown commands have already returned, so no table row here means list.
  if (!found_command) return List(*store, out, err);
  const std::string& name = words[1];
  bool found = false;
  // A false return is a store failure; a name that matched nothing comes back through found
  // instead.
  if (!store->Moderate(found_command->what, name, score, &found, &why)) {
    err << "quickhands-leaderboard admin: " << why << "\n";
    return 1;
  }
  // Delete and set-score break to the shared "no entry" ending. Ban and unban return on their own:
  // repeating a ban still gives 0, while lifting one that isn't there gives 1.
  switch (found_command->what) {
    case Moderation::Delete:
      if (found) out << "deleted " << name << "\n";
      break;
    case Moderation::SetScore:
      if (found) out << name << " now has " << score << "\n";
      break;
    case Moderation::Ban:
      out << (found ? "banned " : "already banned: ") << name << "\n";
      return 0;
    case Moderation::Unban:
      if (found) out << "unbanned " << name << "\n";
      else err << "quickhands-leaderboard admin: " << name << " is not banned\n";
      return found ? 0 : 1;
  }
  if (!found) err << "quickhands-leaderboard admin: no entry named " << name << "\n";
  return found ? 0 : 1;
}

}  // namespace qh::lb
