#pragma once
// The client of the leaderboard web service (dreamlo's protocol): a fetch of the whole
// board and an add of one entry, each a routine the caller starts on its own behaviour.
//
//   StartCoroutine(LeaderBoardManager::GetHighScore([this](UserDataListPtr list) { ... }));
//   StartCoroutine(LeaderBoardManager::CreateNewHighScore(player));
//   StartCoroutine(LeaderBoardManager::GetPlace(name, {.thisWeek = true}, [this](const Place& p) { ... }));
//
// Starting a routine composes the address from the settings of that moment and sends
// the request; the reply is handled on a later frame, and never if the owner
// stops its routines or is deactivated or destroyed first.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "leaderboard/user_data.h"

using HighScoreCallBack = std::function<void(UserDataListPtr)>;

// Which board to read: all time or this week's, the whole board or one country's.
struct BoardQuery {
  bool thisWeek = false;
  std::optional<std::int32_t> country;
  // The address's query: empty for the whole all-time board, which every service serves.
  std::string Text() const;
  bool operator==(const BoardQuery&) const = default;
};

// A name's place on a board: its entry and its rank (1-based); rank 0 when the board
// does not hold the name.
struct Place {
  std::int32_t rank = 0;
  UserData entry;
};
// A rank as the screens write it: "#1,234".
std::string RankText(std::int32_t rank);
using PlaceCallBack = std::function<void(const Place&)>;

class LeaderBoardManager : public qh::Behaviour {
  QH_TYPE(LeaderBoardManager)
 public:
  static constexpr const char* kDefaultPrivateCode = "Hq2vXw8sLp_TnRz0KmYc4dGf7JbUa1NeVo9iWk3E5uZt";
  static constexpr const char* kDefaultPublicCode = "b1c2d3e4f5a6b7c8d9e0f1a2";
  static constexpr const char* kSettingsFile = "leaderboard.json";
  static constexpr const char* kPrivateCodeEnv = "QUICKHANDS_LB_PRIVATE_CODE";
  static constexpr const char* kPublicCodeEnv = "QUICKHANDS_LB_PUBLIC_CODE";

  // The service's base address followed by "lb/"; empty until configured.
  static inline std::string url;
  static inline std::string prvateCode = kDefaultPrivateCode;  // authorises adds; never logged
  static inline std::string publicCode = kDefaultPublicCode;   // authorises reads

  // The list of the last fetch that came back without an HTTP error. Each such reply
  // puts a new list here; earlier lists stay as their holders have them.
  static inline UserDataListPtr userDatasList = std::make_shared<UserDataList>();

  // Calls back with userDatasList once the reply is read in full; a failed request or a
  // broken reply is logged and never calls back.
  static qh::Routine GetHighScore(HighScoreCallBack callBack, BoardQuery query = {});
  // Calls back with the name's place on that board, or rank 0 when the service says the
  // name is not on it; a failed request or a broken reply is logged and never calls back.
  static qh::Routine GetPlace(std::string name, BoardQuery query, PlaceCallBack callBack);
  // The routine keeps its own copy of the record, taken when it is made, so it may be
  // started after the caller's record is gone. The reply is only logged.
  static qh::Routine CreateNewHighScore(UserData userData);

  // The add's address holds the private code: send it, never log it.
  static std::string AddAddress(const UserData& userData);
  // The verified add: a POST of the game's replay, which proves the score itself, so the
  // public code is enough. The score comes from the replay.
  static std::string VerifiedAddAddress(const UserData& userData);
  // The last good fetch said the service takes verified adds ("verify":"1").
  static inline bool boardVerifies = false;

  // Reads the settings: url from --leaderboard, else from the settings file; each code
  // from its environment variable, else from the file; else the defaults above. The file
  // is leaderboard.json in the player's data folder, keys "url", "privateCode",
  // "publicCode". Problems are logged and that source skipped.
  static void LoadSettings();
  static std::filesystem::path SettingsFilePath();

  // Reads a fetch reply into *out, entry by entry; false with *error naming the entry
  // and member where it broke off (entries before it stay in *out). A null
  // "leaderboard" is the empty board.
  static bool ReadEntries(const std::string& reply, UserDataList& out, std::string* error, bool* verifies = nullptr);
  // Reads a place reply (a fetch reply of the entries around the name, each with its
  // "rank") into *out; false with *error when it is broken or lacks the name.
  static bool ReadPlace(const std::string& reply, const std::string& name, Place* out, std::string* error);
};
