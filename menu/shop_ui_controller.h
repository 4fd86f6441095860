#pragma once
// The hand shop: two scrolling lists of hand items (general and special) switched by two
// toggles. Pressing an owned item chooses it for play; pressing one not owned offers it,
// and confirming buys it when the total money covers its price. Ownership, the chosen
// hand, its list and the money live in the settings store, so the shop restores itself
// on every start and the play scene loads the chosen hand.
//
// An item is a pressable control named after its "Hands/" model, its children in this
// order: the picture, "Mask" (shown while not owned), "Cost" (the price, a decimal
// integer), "PurchasedImg" (shown once owned); then, optionally, "Name". Its own image
// takes the highlight colour while it is the chosen hand; its animator has "Normal" and
// "Selected".
#include <cstdint>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/prefs/prefs_change.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

class ShopUIController : public qh::Behaviour {
  QH_TYPE(ShopUIController)
 public:
  static constexpr qh::Color kHighlight{0.35f, 1.0f, 0.4f, 1.0f};
  // The first row's items sit this far below the list's top; scrolling to an item puts
  // its row there.
  static constexpr float kFirstRowY = 124.0f;

  qh::Ref<qh::GameObject> confirmBtns;
  qh::Ref<qh::GameObject> mouseClickGo;

 private:
  qh::Ref<qh::GameObject> lastmouseClickGo;
  qh::Ref<qh::Animator> mouseClickGoAni;

 public:
  qh::Ref<qh::Text> _userTotalMoneyText;
  qh::Ref<qh::Animation> MoneyAnimation;
  qh::Ref<qh::GameObject> GeneralHandParent;
  qh::Ref<qh::GameObject> SpecialHandParent;

 private:
  qh::Ref<qh::UIImage> seletedHandImg;
  qh::Ref<qh::GameObject> lastmouseSelectedGo;
  qh::Ref<qh::GameObject> ShopListGO;

 public:
  qh::Ref<qh::UIImage> HandPreviewImg;
  qh::Ref<qh::UIImage> HandPreviewMaskImg;
  qh::Ref<qh::Toggle> generalToggle;
  qh::Ref<qh::Toggle> SpecialToggle;
  qh::Ref<qh::ScrollRect> GeneralRect;
  qh::Ref<qh::ScrollRect> SpecialRect;
  // The offer's name and price, from the item's "Name" and "Cost".
  qh::Ref<qh::Text> offerNameText;
  qh::Ref<qh::Text> offerCostText;

  void Start() override;

  void SelectHand();
  void BtnConfirm();
  void BtnCancel();
  void SetCurrentRectT();
  void setMask(qh::Ref<qh::GameObject> parent);
  void setSelectHand(qh::Ref<qh::GameObject> parent);
  // The money and the owned hands as stored now (another tab may have changed them).
  void ShowStored();

  // The chosen (highlighted) item, for tests and dumps.
  qh::GameObject* chosen() const { return lastmouseSelectedGo.get(); }
  void Dump(nlohmann::json& out) const override;

  QH_METHODS(ShopUIController, QH_METHOD(SelectHand), QH_METHOD(BtnConfirm), QH_METHOD(BtnCancel))

 private:
  static void StoreChoice(const qh::GameObject& item, qh::PrefsChange& change);
  void Highlight(qh::GameObject& item);
  static bool Owned(const qh::GameObject& item);
};
