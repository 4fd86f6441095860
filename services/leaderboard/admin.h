#pragma once
// quickhands-leaderboard admin: moderation straight on the store, never over HTTP.
// Every service on that store takes the change in within a second.

#include <iosfwd>
#include <string>
#include <vector>

namespace qh::lb {

// args: what follows "admin" on the command line. Returns the exit status: 0 done,
// 1 nothing to do or a store failure, 2 a usage error.
int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qh::lb
