#pragma once
// The registration panel: a new player whose score earns a place picks a flag and types a
// name; the commit checks both and puts the player on the leaderboard. The behaviour sits
// on the container whose direct children are the 66 flag controls, in country order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "leaderboard/user_data.h"

class UserRegistration : public qh::Behaviour {
  QH_TYPE(UserRegistration)
 public:
  qh::Ref<qh::GameObject> UserRegistrationUI;
  qh::Ref<qh::Text> TipsUI;
  qh::Ref<qh::InputField> NameInputField;

 private:
  std::string userInputName;
  qh::Ref<qh::GameObject> mouseClickGo;
  qh::Ref<qh::GameObject> lastmouseClickGo;
  qh::Ref<qh::Animator> mouseClickGoAni;
  std::vector<qh::Ref<qh::GameObject>> countryList;

 public:
  std::int32_t countryID = 0;

 private:
  UserDataListPtr _userDatasListRe;

 public:
  void Start() override;
  void OnEnable() override;

  void GetCountryID();
  void CommitCountryID();
  qh::Routine GoDisappear(qh::Ref<qh::GameObject> go);

  // For tests and tools.
  std::size_t countryCount() const { return countryList.size(); }
  const UserDataListPtr& snapshot() const { return _userDatasListRe; }

  void Dump(nlohmann::json& out) const override;

  QH_METHODS(UserRegistration, QH_METHOD(GetCountryID), QH_METHOD(CommitCountryID))

 private:
  void CheckNameIsLegal(const std::string& _userInputName);
  void DisplayTips(const std::string& content);
  void Register();
};
