/*
 * Runs the hand shop on top of the settings store. Start restores the list, the purchases and the
 * highlight from stored values. SelectHand remembers the pressed item, then either stores it as
 * the chosen hand or opens an offer, and BtnConfirm later acts on that remembered item. Both
 * routes to a new hand pass through StoreChoice for the store and Highlight for the screen, and
 * the screen is changed only after the commit.
 */
#include "menu/shop_ui_controller.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs_change.h"
#include "engine/text/number.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "menu/start_script.h"
#include "profile/prefs_keys.h"

using qh::Debug::Log;

namespace {

// Gives null when the item has fewer children, so callers can pass the result straight to Show or
// TextOf, which accept null.
qh::GameObject* ChildAt(const qh::GameObject& item, std::size_t index) {
  const auto& children = item.children();
  return index < children.size() ? children[index].get() : nullptr;
}

qh::GameObject* ChildNamed(const qh::GameObject& item, std::string_view name) {
  for (const auto& child : item.children())
    if (child->name == name) return child.get();
  return nullptr;
}

void Show(qh::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void PlayState(qh::GameObject* go, std::string_view state) {
  if (!go) return;
  if (auto* animator = go->GetComponent<qh::Animator>()) animator->Play(state);
}

qh::Text* TextOf(qh::GameObject* go) { return go ? go->GetComponent<qh::Text>() : nullptr; }

std::string StoredHand() {
  return qh::PlayerPrefs::GetString(PrefsKeys::handPrefab, PrefsKeys::kHandPrefabShopDefault);
}

}  // namespace

// Ownership is read from the item's second child, the mask, and not from the store, so setMask
// must have run first. An item without that child counts as owned.
bool ShopUIController::Owned(const qh::GameObject& item) {
  const qh::GameObject* mask = ChildAt(item, 1);
  return !mask || !mask->activeSelf();
}

void ShopUIController::Start() {
  Log("ShopListName: " + qh::PlayerPrefs::GetString(PrefsKeys::ShopListName, PrefsKeys::kShopListNameDefault));
  SetCurrentRectT();
  setMask(GeneralHandParent);
  setMask(SpecialHandParent);
  StartScript* menu = StartScript::_instance.get();
  if (_userTotalMoneyText && menu && menu->userTotalMoneyText)
    _userTotalMoneyText->text = menu->userTotalMoneyText->text;
  setSelectHand(GeneralHandParent);
  setSelectHand(SpecialHandParent);
  Show(confirmBtns.get(), false);
}

void ShopUIController::ShowStored() {
  StartScript::MoneyFormatConversionS(
      _userTotalMoneyText, qh::PlayerPrefs::GetInt(PrefsKeys::UserTotalMoney, PrefsKeys::kUserTotalMoneyDefault));
  setMask(GeneralHandParent);
  setMask(SpecialHandParent);
}

void ShopUIController::SetCurrentRectT() {
  const std::string list = qh::PlayerPrefs::GetString(PrefsKeys::ShopListName, PrefsKeys::kShopListNameDefault);
  qh::Toggle* toggle = nullptr;
  qh::ScrollRect* rect = nullptr;
  // Both names pick the general toggle, but only "GeneralContent" yields a rect to scroll;
  // otherwise the function ends after switching the toggle.
  if (list == PrefsKeys::kShopListNameDefault || list == "GeneralContent") {
    toggle = generalToggle.get();
    rect = list == "GeneralContent" ? GeneralRect.get() : nullptr;
  } else if (list == "SpecialContent") {
    toggle = SpecialToggle.get();
    rect = SpecialRect.get();
  } else {
    qh::Debug::LogWarning("Shop: unknown list \"" + list + "\"; showing the general list");
    toggle = generalToggle.get();
  }
  // Switched before the search for the item below, which needs the item to be active.
  if (toggle) toggle->SetIsOn(true);
  if (!rect || !rect->content) return;
  qh::GameObject* item = qh::Find(StoredHand());
  auto* itemRect = item ? item->GetComponent<qh::RectTransform>() : nullptr;
  if (!itemRect) return;  // no such active item: no scroll
  // The list's top-right offset becomes (0, -124 - y). The whole content moves, so the
  // list keeps its length.
  qh::RectTransform& content = *rect->content;
  // For an item at y = -400 the wanted offset is -124 + 400 = 276: the content moves up by 276
  // from its top position, which leaves the item's row 124 below the top.
  const glm::vec2 wanted{0.0f, -kFirstRowY - itemRect->anchoredPosition.y};
  content.anchoredPosition += wanted - content.offsetMax();
}

// Each purchase is stored under the item's own name. Items without one are left as the scene set
// them up.
void ShopUIController::setMask(qh::Ref<qh::GameObject> parent) {
  if (!parent) return;
  for (const auto& item : parent->children()) {
    if (qh::PlayerPrefs::GetInt(item->name, 0) != PrefsKeys::kPurchasedValue) continue;
    Show(ChildNamed(*item, "Mask"), false);
    Show(ChildNamed(*item, "Cost"), false);
    Show(ChildNamed(*item, "PurchasedImg"), true);
  }
}

// Called for both lists, and only the one holding the stored hand changes anything. The image
// recorded here is the one Highlight turns white again on the next choice.
void ShopUIController::setSelectHand(qh::Ref<qh::GameObject> parent) {
  if (!parent) return;
  const std::string hand = StoredHand();
  for (const auto& item : parent->children()) {
    if (item->name != hand) continue;
    if (auto* image = item->GetComponent<qh::UIImage>()) {
      image->color = kHighlight;
      seletedHandImg = image;
    }
    lastmouseSelectedGo = item.get();
    ShopListGO = parent;
  }
}

void ShopUIController::SelectHand() {
  // Runs before the new item is recorded, so pressing the same item twice sends it to "Normal" and
  // then back to "Selected".
  if (lastmouseClickGo) PlayState(lastmouseClickGo.get(), "Normal");
  qh::GameObject* item = qh::EventSystem::currentSelectedGameObject();
  // Recorded even when null, so that a later BtnConfirm cannot act on an item from an earlier
  // press.
  mouseClickGo = item;
  lastmouseClickGo = item;
  mouseClickGoAni = item ? item->GetComponent<qh::Animator>() : nullptr;
  if (!item) return;
  PlayState(item, "Selected");
  if (!Owned(*item)) {
    // An item not owned is only offered: nothing is stored, and the earlier hand stays chosen if
    // the player cancels.
    Show(confirmBtns.get(), true);
    qh::GameObject* picture = ChildAt(*item, 0);
    auto* image = picture ? picture->GetComponent<qh::UIImage>() : nullptr;
    if (HandPreviewImg) HandPreviewImg->sprite = image ? image->sprite : nullptr;
    if (HandPreviewMaskImg) HandPreviewMaskImg->sprite = image ? image->sprite : nullptr;
    qh::Text* name = TextOf(ChildNamed(*item, "Name"));
    qh::Text* cost = TextOf(ChildAt(*item, 2));
    if (offerNameText) offerNameText->text = name ? name->text : item->name;
    if (offerCostText) offerCostText->text = cost ? cost->text : std::string();
    return;
  }
  qh::PrefsChange choice;
  StoreChoice(*item, choice);
  qh::PlayerPrefs::Commit(choice);
  Highlight(*item);
  Log("handPrefab: " + StoredHand());
}

// The steps that make `item` the hand for play.
void ShopUIController::StoreChoice(const qh::GameObject& item, qh::PrefsChange& change) {
  // setSelectHand looks for this item name and SetCurrentRectT compares the list name, so renaming
  // either object in the scene breaks the restore.
  change.SetString(PrefsKeys::handPrefab, item.name);
  if (const qh::GameObject* list = item.parent()) change.SetString(PrefsKeys::ShopListName, list->name);
}

void ShopUIController::Highlight(qh::GameObject& item) {
  // Must come before seletedHandImg is replaced, or the old item would keep its tint.
  if (seletedHandImg) seletedHandImg->color = qh::Colors::White;
  PlayState(&item, "Selected");
  lastmouseSelectedGo = &item;
  seletedHandImg = item.GetComponent<qh::UIImage>();
  if (seletedHandImg) seletedHandImg->color = kHighlight;
  if (qh::GameObject* list = item.parent()) ShopListGO = list;
}

void ShopUIController::BtnConfirm() {
  Show(confirmBtns.get(), false);
  qh::GameObject* item = mouseClickGo.get();
  if (!item) return;
  // Checked again because ShowStored may have uncovered the item while the offer was open, for
  // instance after a purchase in another tab.
  if (Owned(*item)) {
    Log("Shop: " + item->name + " is owned already; nothing to pay");
    return;
  }
  qh::Text* cost = TextOf(ChildAt(*item, 2));
  std::int32_t price = 0;
  // The label the player sees is also the price charged. One that is missing, unreadable or
  // negative ends the purchase before anything is stored.
  if (!cost || !qh::text::ParseInt32(cost->text, price) || price < 0) {
    qh::Debug::LogError("Shop: the price of " + item->name + " is not a whole number of coins (\"" +
                        (cost ? cost->text : std::string("no Cost label")) + "\"); nothing bought");
    return;
  }
  // The money, the ownership and the choice are one change: all stored or none.
  qh::PrefsChange purchase;
  purchase.SpendIfAtLeast(PrefsKeys::UserTotalMoney, price).SetInt(item->name, PrefsKeys::kPurchasedValue);
  StoreChoice(*item, purchase);
  // After a refused commit the item stays covered and the earlier hand stays chosen.
  if (!qh::PlayerPrefs::Commit(purchase)) {
    Log("提示用户金钱不足！");
    if (MoneyAnimation) MoneyAnimation->Play("MoneyFlicker");
    return;
  }
  const std::int32_t left = qh::PlayerPrefs::GetInt(PrefsKeys::UserTotalMoney, PrefsKeys::kUserTotalMoneyDefault);
  StartScript::MoneyFormatConversionS(_userTotalMoneyText, left);
  if (StartScript* menu = StartScript::_instance.get())
    StartScript::MoneyFormatConversionS(menu->userTotalMoneyText, left);
  // Hiding the mask is what makes Owned return true from now on. These positions must agree with
  // the child names setMask uses.
  Show(ChildAt(*item, 1), false);
  Show(ChildAt(*item, 2), false);
  Show(ChildAt(*item, 3), true);
  Highlight(*item);
  Log("购买成功：" + item->name + "，handPrefab: " + StoredHand());
}

void ShopUIController::BtnCancel() { Show(confirmBtns.get(), false); }

void ShopUIController::Dump(nlohmann::json& out) const {
  out["chosen"] = lastmouseSelectedGo ? lastmouseSelectedGo->name : std::string();
  // The remembered item outlives its offer, so it is named only while the confirm buttons are up.
  out["offer"] = confirmBtns && confirmBtns->activeSelf() && mouseClickGo ? mouseClickGo->name : std::string();
}
