/*
 * Puts a posted replay's score on the board only after a verifier process has reproduced the score
 * its header claims. Handle makes the cheap checks, reserves the name in in_flight_ and submits a
 * job; the pool's callback runs Checked, which adds the entry asynchronously, and the board's
 * callback records the replay's digest and answers. Once a name is reserved, every path must call
 * Done, or later adds for that name would keep getting 429. The callbacks capture this, so the
 * object must outlive them.
 */
#include "services/leaderboard/verified_adds.h"

#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <ctime>

#include "engine/replay/replay_header.h"
#include "services/leaderboard/codes.h"
#include "services/leaderboard/protocol.h"

namespace qh::lb {
namespace {

// Measured by bench/verify_bench.cpp (see the service's README): a check's process
// start-up and one frame of play, in CPU seconds.
constexpr double kCheckStartSeconds = 0.03;
constexpr double kCheckSecondsPerFrame = 3e-6;
constexpr int kRetryAfterSeconds = 2;
constexpr std::size_t kQueuePerProcess = 16;

// Gives SHA-256 as lowercase hex, high half of each byte first, so 0xA3 becomes "a3".
std::string Digest(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), md.data(), &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out.push_back(hex[md[i] >> 4]);
    out.push_back(hex[md[i] & 15]);
  }
  return out;
}

// /lb/{code}/add-verified/{name}/{country}: the segments, or false.
bool SplitPath(std::string_view target, std::string_view& code, std::string_view& name, std::string_view& country) {
  std::string_view path = target.substr(0, target.find('?'));
  std::vector<std::string_view> parts;
  if (path.empty() || path.front() != '/') return false;
  path.remove_prefix(1);
  // Stopping at six parts, one more than a good path has, is enough to see that a path is too
  // long. A trailing slash makes an empty sixth part, so it is refused as well.
  while (parts.size() < 6) {
    const auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  if (parts.size() != 5 || parts[0] != "lb" || parts[2] != "add-verified") return false;
  code = parts[1];
  name = parts[3];
  country = parts[4];
  return true;
}

// Matches only at the start of the line, and decides whether Checked answers 400 (unreadable
// replay) or 422 (readable but refused).
bool IsMalformed(const std::string& line) {
  return line.rfind("malformed", 0) == 0 || line.rfind("truncated", 0) == 0 || line.rfind("not a replay", 0) == 0;
}

}  // namespace

// Three times the measured cost, and never under one second: 100,000 frames come to 0.99 and are
// raised to 1, while 1,000,000 frames get 9.09.
double CheckCpuSeconds(std::uint32_t frames) {
  return std::max(1.0, 3.0 * (kCheckStartSeconds + kCheckSecondsPerFrame * static_cast<double>(frames)));
}

// The pool's last argument grows with the processes: 4 give 64, and 0 or fewer still give 16.
VerifiedAdds::VerifiedAdds(Board& board, VerifiedRecords& records, std::string publicCode, AddRules rules,
                           const std::filesystem::path& verifier, int processes,
                           std::function<void(std::string_view)> log)
    : board_(board),
      records_(records),
      public_code_(std::move(publicCode)),
      rules_(rules),
      log_(std::move(log)),
      pool_(verifier, processes, kQueuePerProcess * static_cast<std::size_t>(std::max(1, processes))) {}

bool VerifiedAdds::Handles(std::string_view target) {
  std::string_view code, name, country;
  return SplitPath(target, code, name, country);
}

// The checks run from cheap to costly, and each path answers once, either here or later through
// the copy of respond held by the callbacks.
void VerifiedAdds::Handle(const HttpRequest& req, HttpRespond respond) {
  auto refuse = [&](int status, std::string line) {
    // Drops the first word for the log, so "ERROR: wrong code" is logged as "wrong code". With no
    // space in the line, npos + 1 wraps to 0 and the whole line is kept.
    if (log_) log_("verified add refused: " + line.substr(line.find(' ') + 1));
    respond(TextReply(status, std::move(line)));
  };
  if (req.method != "POST") return refuse(405, "ERROR: a verified add is a POST with the replay as its body");
  std::string_view code, nameSegment, countrySegment;
  if (!SplitPath(req.target, code, nameSegment, countrySegment)) return refuse(404, "ERROR: unknown path");
  if (!CodeMatches(code, public_code_)) return refuse(403, "ERROR: wrong code");
  std::string why;
  // The path carries no score, so "0" fills its place; Checked sets the real one from the
  // verifier's result.
  std::optional<Entry> entry = ParseAddArgs({nameSegment, "0", countrySegment}, rules_, &why);
  if (!entry) return refuse(400, why);
  if (req.body.size() > kMaxReplayBytes)
    return refuse(413, "ERROR: the replay is over " + std::to_string(kMaxReplayBytes) + " bytes");
  replay::Header header;
  if (!replay::ReadHeader(req.body, header)) return refuse(400, "ERROR: malformed: the body is not a replay");
  // This is still only a claim, but Checked refuses any reproduced score that differs from it, so
  // the limit holds for the stored score too.
  if (header.score > rules_.max_score)
    return refuse(400, "ERROR: score over the board's highest (" + std::to_string(rules_.max_score) + ")");

  const std::string digest = Digest(req.body);
  // The same bytes sent again under the same name are answered at once, without a second check.
  if (std::optional<std::string> holder = records_.Holder(digest)) {
    if (*holder != entry->name) return refuse(409, "ERROR: this replay was added under another name");
    respond(TextReply(200, "OK"));
    return;
  }
  // Only an add that would change the board is worth a check.
  const Board::Standing standing = board_.StandingOf(entry->name);
  // An equal score that is not yet verified still goes on to the check, since it can gain the
  // mark.
  const bool holdsAsMuch = standing.entry && (standing.entry->score > header.score ||
                                              (standing.entry->score == header.score && standing.entry->verified));
  // Equal scores rank oldest first, so a new name must beat the lowest: on a full board whose
  // lowest is 500, 500 stops here and 501 is checked.
  const bool tooLow = !standing.entry && standing.full && standing.lowest && standing.lowest->score >= header.score;
  if (holdsAsMuch || tooLow) {
    respond(TextReply(200, "OK"));
    return;
  }
  {
    // The block releases the lock before Submit, because the failure path there calls Done, which
    // takes the same mutex.
    std::lock_guard lock(mutex_);
    if (!in_flight_.insert(entry->name).second)
      return refuse(429, "ERROR: a verified add for this name is being checked; try again when it is answered");
  }
  VerifierJob job;
  // The job owns its copy of the body, as the check can finish after Handle has returned.
  job.replay = std::string(req.body);
  job.cpuSeconds = CheckCpuSeconds(header.frames);
  // Copied before entry is moved into the callback, because Done needs the name if Submit refuses
  // the job.
  const std::string name = entry->name;
  job.done = [this, entry = std::move(*entry), digest, claimed = header.score, respond](const VerifierResult& r) {
    Checked(r, entry, digest, claimed, respond);
  };
  if (!pool_.Submit(std::move(job))) {
    Done(name);
    if (log_) log_("verified add refused: every check is busy");
    HttpReply busy = TextReply(503, "ERROR: every check is busy; try again shortly");
    busy.headers.emplace_back("Retry-After", std::to_string(kRetryAfterSeconds));
    respond(std::move(busy));
  }
}

void VerifiedAdds::Checked(const VerifierResult& r, Entry entry, const std::string& digest, std::int32_t claimed,
                           const HttpRespond& respond) {
  const std::string name = entry.name;
  auto refuse = [&](int status, const std::string& line) {
    Done(name);
    if (log_) log_("verified add refused: " + line);
    respond(TextReply(status, "ERROR: " + line));
  };
  switch (r.kind) {
    case VerifierResult::Kind::Failed: return refuse(500, "the check failed: " + r.line);
    case VerifierResult::Kind::Refused: return refuse(IsMalformed(r.line) ? 400 : 422, r.line);
    case VerifierResult::Kind::Verified: break;
  }
  if (r.score != claimed)
    return refuse(422, "does not reproduce: the header claims " + std::to_string(claimed) + ", the game scores " +
                           std::to_string(r.score));
  entry.score = r.score;
  // The date is taken when the check ends, not when the request came, and it decides which week's
  // board the score goes to.
  entry.date = board_.Now();
  entry.verified = true;
  board_.AddAsync(entry, [this, entry, digest, respond](AddOutcome outcome, bool week_taken, const std::string& error) {
    Done(entry.name);
    // A full all-time board refused it, but this week's board took it.
    if (outcome == AddOutcome::BoardFull && week_taken) outcome = AddOutcome::Kept;
    switch (outcome) {
      case AddOutcome::Inserted:
      case AddOutcome::Raised:
      case AddOutcome::Kept: {
        std::string why;
        // The entry is already stored here, so a failed record is only logged and the player still
        // gets OK; MarkVerified is called only once the record is kept.
        if (!records_.Record(digest, entry.name, entry.score, &why)) {
          if (log_) log_("verified add: stored, but its record failed: " + why);
        } else {
          board_.MarkVerified(entry.name, entry.score);
        }
        if (log_) log_("verified add accepted: " + std::to_string(entry.score));
        respond(TextReply(200, "OK"));
        return;
      }
      // Reached only when the week's board did not take the score either.
      case AddOutcome::BoardFull:
        respond(TextReply(409, "ERROR: board full and the score is too low to be placed"));
        return;
      case AddOutcome::Banned:
        respond(TextReply(403, "ERROR: this name is banned from the board"));
        return;
      case AddOutcome::Unavailable: {
        HttpReply reply = TextReply(503, "ERROR: the board's store is not answering; try again later");
        reply.headers.emplace_back("Retry-After", std::to_string(kRetryAfterSeconds));
        respond(std::move(reply));
        return;
      }
      case AddOutcome::Failed:
        if (log_) log_("verified add failed: " + error);
        respond(TextReply(500, "ERROR: storage failure"));
        return;
    }
  });
}

void VerifiedAdds::Done(const std::string& name) {
  std::lock_guard lock(mutex_);
  in_flight_.erase(name);
}

}  // namespace qh::lb
