/*
 * Runs the start menu. Start publishes the instance that the shop and the ranking rows read, loads
 * the flags and shows the stored money and best score. Update shows them again, in the shop as
 * well, when the store reports a change from outside, and gives one timed notice if progress
 * cannot be saved. The remaining methods serve buttons that open or close panels, start a play
 * scene or wipe the store.
 */
#include "menu/start_script.h"

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/event_system.h"
#include "game/pending_high_scores.h"
#include "menu/shop_ui_controller.h"
#include "profile/prefs_keys.h"

using qh::Debug::Log;

void StartScript::Start() {
  _instance = this;

  // Sized before loading so that each flag sits at its country's index. The pictures are numbered
  // from 1: index 0 loads "1", index 4 loads "5".
  countrySpirteArr.assign(static_cast<std::size_t>(countryCount), nullptr);
  for (std::int32_t i = 0; i < countryCount; ++i)
    countrySpirteArr[static_cast<std::size_t>(i)] =
        qh::Resources::Load<qh::Sprite>(countryFileName + "/" + std::to_string(i + 1));

  // As the play scene's fetch cycle does: each stored add waits out its own pause.
  InvokeRepeating("ResendPendingAdds", 1.0f, 2.0f);
  // Read before the values are shown, so a later change still differs from it and is picked up by
  // Update.
  outsideSeen_ = qh::PlayerPrefs::OutsideChanges();
  if (storageNotice) storageNotice->SetActive(false);
  ShowStored();
}

void StartScript::ShowStored() {
  const std::int32_t money = qh::PlayerPrefs::GetInt(PrefsKeys::UserTotalMoney, PrefsKeys::kUserTotalMoneyDefault);
  Log("用户总金钱：" + std::to_string(money));
  MoneyFormatConversionS(userTotalMoneyText, money);

  const std::int32_t best = qh::PlayerPrefs::GetInt(PrefsKeys::UserBestScore, PrefsKeys::kUserBestScoreDefault);
  if (highestScoreText) highestScoreText->text = std::to_string(best);
}

void StartScript::ResendPendingAdds() { PendingHighScores::Retry(*this); }

void StartScript::Update() {
  if (const std::uint64_t outside = qh::PlayerPrefs::OutsideChanges(); outside != outsideSeen_) {
    outsideSeen_ = outside;
    ShowStored();
    if (ShopUI)
      if (auto* shop = ShopUI->GetComponent<ShopUIController>()) shop->ShowStored();
  }
  // The flag keeps the warning and the notice to one showing, though the condition may hold on
  // every frame.
  if (!noticeGiven_ && !qh::PlayerPrefs::CanSave()) {
    noticeGiven_ = true;
    qh::Debug::LogWarning("Menu: progress cannot be saved; the notice is shown");
    if (storageNotice) {
      storageNotice->SetActive(true);
      noticeLeft_ = kNoticeSeconds;
    }
  }
  // The first test makes the hiding happen once: with 0.01 s left, a 0.016 s frame takes the timer
  // below zero, and later frames skip it.
  if (noticeLeft_ > 0.0f && (noticeLeft_ -= qh::Time::deltaTime()) <= 0.0f && storageNotice)
    storageNotice->SetActive(false);
}

// Thousands are cut, not rounded: 99999 stays "99999", 100000 becomes "100K" and 123999 becomes
// "123K". The text is returned even without a label.
std::string StartScript::MoneyFormatConversionS(qh::Ref<qh::Text> moneyText, std::int32_t totalMoney) {
  const std::string text =
      totalMoney < 100000 ? std::to_string(totalMoney) : std::to_string(totalMoney / 1000) + "K";
  if (moneyText) moneyText->text = text;
  return text;
}

void StartScript::AdultMode() { qh::SceneManager::LoadScene("02_AdultMode"); }

void StartScript::ChildMode() { qh::SceneManager::LoadScene("03_ChildMode"); }

void StartScript::ShowRankingUI() {
  if (RankingUI) RankingUI->SetActive(true);
}

void StartScript::ShowShopUI() {
  if (ShopUI) ShopUI->SetActive(true);
}

void StartScript::CloseBtn() {
  qh::GameObject* selected = qh::EventSystem::currentSelectedGameObject();
  // Hides the pressed control's direct parent, so a close button must sit immediately under its
  // panel.
  if (!selected || !selected->parent()) {
    qh::Debug::LogWarning("CloseBtn: no pressed control with a panel to close");
    return;
  }
  selected->parent()->SetActive(false);
}

// Clears the store only; the labels on screen are not touched here.
void StartScript::ResetData() {
  qh::PlayerPrefs::DeleteAll();
  Log("所有数据已清除");
}

void StartScript::Dump(nlohmann::json& out) const {
  std::size_t flags = 0;
  for (const auto& f : countrySpirteArr) flags += f != nullptr;
  out["flags"] = flags;
}
