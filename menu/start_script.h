#pragma once
// The start menu: best score and total money, the country flags the ranking rows show,
// the ranking and shop panels, the two play modes and the wipe of all stored data. Its
// operations are bound to the menu's buttons and to each panel's close control.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/image/texture.h"
#include "engine/ui/text.h"

class StartScript : public qh::Behaviour {
  QH_TYPE(StartScript)
 public:
  qh::Ref<qh::GameObject> RankingUI;
  qh::Ref<qh::GameObject> ShopUI;
  qh::Ref<qh::Text> highestScoreText;
  qh::Ref<qh::Text> userTotalMoneyText;  // the shop reads and rewrites it
  // One line shown for a while, once a start, when progress cannot be stored.
  qh::Ref<qh::GameObject> storageNotice;
  static constexpr float kNoticeSeconds = 6.0f;
  // Element i is the flag of country index i (image i + 1); empty where an image is missing.
  std::vector<std::shared_ptr<qh::Sprite>> countrySpirteArr;

  static inline qh::Ref<StartScript> _instance;

  void Start() override;
  // Shows what another tab of the browser build stored, and the storage notice.
  void Update() override;

  // Writes the money text into moneyText (when there is one) and returns it: below
  // 100000 the number, from there on the whole thousands followed by "K".
  static std::string MoneyFormatConversionS(qh::Ref<qh::Text> moneyText, std::int32_t totalMoney);

  void AdultMode();
  void ChildMode();
  void ShowRankingUI();
  void ShowShopUI();
  // Closes the panel that holds the pressed close control: the selected object's parent.
  void CloseBtn();
  // Deletes every stored key; the labels keep what they show until the menu loads again.
  void ResetData();

  // Sends again the board adds the service has not taken yet (made offline, say).
  void ResendPendingAdds();

  void Dump(nlohmann::json& out) const override;

  QH_METHODS(StartScript, QH_METHOD(AdultMode), QH_METHOD(ChildMode), QH_METHOD(ShowRankingUI),
             QH_METHOD(ShowShopUI), QH_METHOD(CloseBtn), QH_METHOD(ResetData), QH_METHOD(ResendPendingAdds))

 private:
  void ShowStored();

  std::int32_t countryCount = 66;
  std::uint64_t outsideSeen_ = 0;
  float noticeLeft_ = 0.0f;
  static inline bool noticeGiven_ = false;  // once per start of the program
  std::string countryFileName = "CountryImg";
};
