#pragma once
// A developer tool that fills the online board with made-up players: each press of Space
// posts a Chinese nickname with country 1, each press of Z an English given name with a
// random country. Every post is a plain leaderboard add, so a post while the service is
// down is logged by the client and lost; nothing is kept or retried, and the player's own
// unsent scores are never touched. Its only output is the log.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "leaderboard/user_data.h"

class CreatUserData : public qh::Behaviour {
  QH_TYPE(CreatUserData)
 public:
  // The tables the tool draws from: 50 nicknames in Chinese characters and 60 English
  // given names (two of them twice); every one is a legal player name.
  static const std::vector<std::string>& ChinaNameTable();
  static const std::vector<std::string>& EnglishNameTable();
  // Z draws its country among the flags only, so every seeded player shows one.
  static constexpr std::int32_t kFlagCount = 66;

  void Start() override;
  void Update() override;

 private:
  void Post(std::int32_t score, std::int32_t country, const std::string& name, bool chinese);

  std::vector<std::string> chinaNameArray;
  std::int32_t chinaCoutryindex = 1;
  std::vector<std::string> englishNameArray;
  std::int32_t otherCoutryindex = 0;  // declared for the log's wording; never read
  UserData _currentUserData;
};
