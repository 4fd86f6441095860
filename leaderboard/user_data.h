#pragma once
// One player on the online board. The country is an index 0..65 into the flags.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UserData {
 public:
  UserData() = default;  // no name (empty), score 0, country 0
  UserData(std::string userName, std::int32_t score, std::int32_t countryIndex)
      : userName(std::move(userName)), score(score), countryIndex(countryIndex) {}

  std::string userName;
  std::int32_t score = 0;
  std::int32_t countryIndex = 0;
  // The board says the game reproduced this score from its replay ("verified":"1").
  bool verified = false;
};

// A fetch hands out one list object per reply; holders keep it alive.
using UserDataList = std::vector<UserData>;
using UserDataListPtr = std::shared_ptr<UserDataList>;
