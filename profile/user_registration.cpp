#include "profile/user_registration.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "game/game_manager.h"
#include "game/pending_high_scores.h"
#include "profile/name_rule.h"

using qh::Debug::Log;

void UserRegistration::Start() {
  for (const auto& child : gameObject().children()) countryList.emplace_back(child.get());
  // This snapshot stays the panel's for its whole life; later fetches make new lists.
  _userDatasListRe = GameManager::_userDatasList;
}

void UserRegistration::OnEnable() {
  // Shown again in the same scene: the flags' controllers are back in their first state,
  // so the chosen flag is played "Selected" again; a "Success!" of an earlier commit goes.
  if (mouseClickGoAni) mouseClickGoAni->Play("Selected");
  if (TipsUI && TipsUI->text == "Success!") TipsUI->gameObject().SetActive(false);
}

void UserRegistration::GetCountryID() {
  if (lastmouseClickGo) {
    Log("lastmouseClickGo: " + lastmouseClickGo->name);
    if (qh::Animator* last = lastmouseClickGo->GetComponent<qh::Animator>()) last->Play("Normal");
  }
  qh::GameObject* selected = qh::EventSystem::currentSelectedGameObject();
  mouseClickGo = selected;
  lastmouseClickGo = selected;
  mouseClickGoAni = selected ? selected->GetComponent<qh::Animator>() : nullptr;
  if (mouseClickGoAni) mouseClickGoAni->Play("Selected");
  if (!mouseClickGo) return;
  for (std::size_t i = 0; i < countryList.size(); ++i) {
    if (countryList[i] && countryList[i]->name == mouseClickGo->name) {
      countryID = static_cast<std::int32_t>(i);
      Log("countryID: " + std::to_string(i));
    }
  }
}

void UserRegistration::CommitCountryID() {
  Log("CommitCountryID 被点击");
  userInputName = NameInputField ? NameInputField->text : std::string();
  if (!mouseClickGoAni) {
    DisplayTips("Please select a country!");
    return;
  }
  const bool selected = mouseClickGoAni->GetCurrentAnimatorStateInfo(0).IsName("Selected");
  const bool given = !userInputName.empty();
  if (selected && given) {
    userInputName = NameInputField ? NameInputField->text : std::string();
    if (!IsLegalPlayerName(userInputName)) {
      DisplayTips("The name contains illegal characters！");
      return;
    }
    if (_userDatasListRe) {
      for (const UserData& entry : *_userDatasListRe) {
        if (entry.userName == userInputName) {
          DisplayTips("Someone has already called this name. Please rename it!");
          return;
        }
      }
    }
    Register();
    return;
  }
  if (!selected) DisplayTips("Please select a country");
  if (!given) DisplayTips("Please Enter a Name");
}

void UserRegistration::Register() {
  Log("提交成功 ");
  UserData record;
  GameManager* gm = GameManager::_instance.get();
  record.score = gm ? gm->currentScore : 0;
  record.userName = userInputName;
  record.countryIndex = countryID;
  // Sent from the game controller, which outlives this panel: the panel is hidden below,
  // and a hidden panel's routines end before the service's reply is read.
  PendingHighScores::Submit(gm ? static_cast<qh::Behaviour&>(*gm) : static_cast<qh::Behaviour&>(*this), record,
                            gm ? gm->WeekRankAfterAdd(record.userName) : PendingHighScores::Taken{});
  if (gm) gm->SaveUserData(record);
  if (TipsUI) {
    TipsUI->gameObject().SetActive(true);
    TipsUI->text = "Success!";
  }
  if (gm) {
    if (gm->SettleAccountsLBUI) gm->SettleAccountsLBUI->SetActive(true);
    if (gm->LBUIcongratulation) gm->LBUIcongratulation->SetActive(true);
    if (gm->CongratulationsText) gm->CongratulationsText->text = "Your Current Ranking";
    if (gm->LBUIsettleAccounts) gm->LBUIsettleAccounts->SetActive(false);
    gm->ShowCurrentRankingData(record.userName, record.score, record.countryIndex);
    // The rank was judged by the profile as it stood; from now on this scene plays with the
    // profile just stored, so a second placement here is the known player's.
    gm->localUserData = record;
  }
  if (UserRegistrationUI) UserRegistrationUI->SetActive(false);
}

void UserRegistration::CheckNameIsLegal(const std::string&) {
  // Tests the field as it is now, not the argument.
  const std::string current = NameInputField ? NameInputField->text : std::string();
  if (!IsLegalPlayerName(current)) DisplayTips("The name contains illegal characters！");
}

void UserRegistration::DisplayTips(const std::string& content) {
  if (!TipsUI) return;
  qh::Ref<qh::GameObject> go(&TipsUI->gameObject());
  go->SetActive(true);
  TipsUI->text = content;
  StartCoroutine(GoDisappear(go));
}

qh::Routine UserRegistration::GoDisappear(qh::Ref<qh::GameObject> go) {
  co_await qh::Wait(2.5f);
  if (go) go->SetActive(false);
}

void UserRegistration::Dump(nlohmann::json& out) const {
  out["countryID"] = countryID;
  out["countries"] = static_cast<int>(countryList.size());
  out["selected"] = mouseClickGo ? mouseClickGo->name : std::string();
}
