// The hand shop in the real start scene: its stock, the first start on an empty store,
// purchases (exact money, one coin short, an owned hand, a broken price), cancelling, the
// state and scroll it restores on the next start, and the hand the next game creates.
#include <gtest/gtest.h>

#include <set>

#include "actors/hand_controller.h"
#include "content/gen/hands.h"
#include "engine/assets/resources.h"
#include "profile/prefs_keys.h"
#include "start_fixture.h"

namespace qh::test {
namespace {

// The colour of an item that is not the chosen one.
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Helpers that read the shop as the player sees it, through its labels, masks and colours, and as
// it is stored, through the preferences. Most tests write the preferences, load the start scene
// and only then open the shop, so that the scene starts from those values.
class Shop : public StartTest {
 protected:
  // Searches below ShopUI only. It also finds items of the list that is hidden at the moment, and
  // gives null for a hand that is not on sale.
  GameObject* Item(const std::string& name) { return Descendant(Find("ShopUI"), name); }
  // Looks at direct children only and returns null when none has the name. Shown and Price use the
  // result unchecked, so they need an item with that child.
  static GameObject* Child(GameObject* item, const char* name) {
    for (const auto& c : item->children())
      if (c->name == name) return c.get();
    return nullptr;
  }
  static bool Shown(GameObject* item, const char* child) { return Child(item, child)->activeSelf(); }
  static Color ColourOf(GameObject* item) { return item->GetComponent<UIImage>()->color; }
  // Reads the price from the item's label, not from the hand table, so the two can be compared.
  // stoi throws on text that does not start with a number, so call this only while the label is
  // intact.
  int Price(const std::string& name) { return std::stoi(TextAt(Child(Item(name), "Cost"))); }
  std::string ShopMoney() { return Find("ShopUI")->GetComponent<ShopUIController>()->_userTotalMoneyText->text; }
  // Needs a hand that is not owned yet, in the list now shown: an owned one brings up no
  // confirmation. It does not promise a purchase, as the confirmation can still be refused. A
  // failed assertion here ends only this helper, not the test that called it.
  void Buy(const std::string& name) {
    Press(name);
    ASSERT_TRUE(IsActive("ConfirmBtns")) << name;
    Press("ConfirmBuyBtn");
  }
  // Everything the shop stores, to tell that nothing changed.
  std::string StoreState() {
    std::string s = std::to_string(Stored(PrefsKeys::UserTotalMoney)) + "|" +
                    PlayerPrefs::GetString(PrefsKeys::handPrefab, "-") + "|" +
                    PlayerPrefs::GetString(PrefsKeys::ShopListName, "-");
    for (const auto& name : gen::HandNames()) s += "|" + std::to_string(Stored(name));
    return s;
  }
};

// The hand table drives the shop: every row it sells is one item of its list, in table
// order, priced and named as its row says; the rest are not on sale.
TEST_F(Shop, SellsEachHandOfTheTableInItsListLaidOutAsTheShopReadsIt) {
  LoadStart();
  OpenShop();
  std::vector<const gen::HandStyle*> general, special;
  for (const gen::HandStyle& h : gen::HandStyles()) {
    if (h.list == gen::HandList::General) general.push_back(&h);
    if (h.list == gen::HandList::Special) special.push_back(&h);
    // A hand kept out of both lists must have no item anywhere in the shop.
    if (h.list == gen::HandList::NotSold) {
      EXPECT_EQ(Item(std::string(h.name)), nullptr) << h.name << " is not for sale";
    }
  }
  ASSERT_FALSE(general.empty());
  ASSERT_FALSE(special.empty());
  // Run once for each list. An assertion that fails inside returns from the lambda only, so the
  // other list is still checked.
  auto check = [&](const char* content, const std::vector<const gen::HandStyle*>& rows) {
    GameObject* list = Descendant(Find("ShopUI"), content);
    ASSERT_NE(list, nullptr) << content;
    ASSERT_EQ(list->children().size(), rows.size()) << content;
    // Below any valid price, so that a free hand at 0 still passes the strictly rising check.
    int last = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      GameObject* item = list->children()[i].get();
      EXPECT_EQ(item->name, rows[i]->name);
      // The next checks read children 0 to 3 by position, so there must be at least four. Their
      // order matters as well as their names: the picture is first.
      ASSERT_GE(item->children().size(), 4u);
      EXPECT_NE(item->children()[0]->GetComponent<UIImage>()->sprite, nullptr) << "picture of " << item->name;
      EXPECT_EQ(item->children()[1]->name, "Mask");
      EXPECT_EQ(item->children()[2]->name, "Cost");
      EXPECT_EQ(item->children()[3]->name, "PurchasedImg");
      EXPECT_EQ(Price(item->name), rows[i]->price);
      EXPECT_EQ(TextAt(Child(item, "Name")), rows[i]->label);
      EXPECT_EQ(Shown(item, "Mask"), rows[i]->price > 0) << "a hand of no price is owned: " << item->name;
      EXPECT_GT(rows[i]->price, last) << "cheapest first: " << item->name;
      last = rows[i]->price;
      EXPECT_TRUE(item->GetComponent<Button>());
      EXPECT_TRUE(item->GetComponent<Animator>()->HasState(0, "Normal"));
      EXPECT_TRUE(item->GetComponent<Animator>()->HasState(0, "Selected"));
      // The item's name is also the prefab's name under Hands/, so renaming one without the other
      // would sell a hand that cannot be created.
      EXPECT_TRUE(Resources::LoadPrefab("Hands/" + item->name)) << "play can build " << item->name;
    }
  };
  check("GeneralContent", general);
  check("SpecialContent", special);
  // Prices rise along each list, so index 1 is the second cheapest of the general hands and back()
  // the dearest of the special ones.
  EXPECT_LE(Price(std::string(general[1]->name)), 800) << "a few games buy the first hand";
  EXPECT_GE(special.back()->price, 20000) << "the dearest takes real play";
}

TEST_F(Shop, AFirstStartShowsTheGeneralListUnscrolledWithOnlyTheFreeHandOwnedAndHighlighted) {
  LoadStart();
  ShopUIController& shop = OpenShop();
  EXPECT_TRUE(shop.generalToggle->isOn);
  EXPECT_FALSE(shop.SpecialToggle->isOn);
  EXPECT_TRUE(IsActive("GeneralRect"));
  EXPECT_FALSE(IsActive("SpecialRect"));
  // An offset of zero is the unscrolled position; a scrolled list has a positive one.
  EXPECT_FLOAT_EQ(shop.GeneralRect->content->offsetMax().y, 0.0f);
  EXPECT_EQ(ShopMoney(), "0");
  ASSERT_NE(shop.chosen(), nullptr);
  EXPECT_EQ(shop.chosen()->name, "Hand01");
  EXPECT_EQ(ColourOf(Item("Hand01")), ShopUIController::kHighlight);
  for (const auto& name : gen::HandNames()) {
    // The one name this loop passes over; each of the others must have an item.
    if (name == "Hand01_Base") continue;
    GameObject* item = Item(name);
    ASSERT_NE(item, nullptr) << name;
    // Hand01 is owned from the start, so its three markers are the reverse of all the others'.
    const bool free = name == "Hand01";
    EXPECT_EQ(Shown(item, "Mask"), !free) << name;
    EXPECT_EQ(Shown(item, "Cost"), !free) << name;
    EXPECT_EQ(Shown(item, "PurchasedImg"), free) << name;
    if (!free) {
      EXPECT_EQ(ColourOf(item), kWhite) << name;
    }
  }
  EXPECT_FALSE(IsActive("ConfirmBtns"));
}

TEST_F(Shop, ExactlyEnoughMoneyBuysTheHandLeavesNothingAndChoosesIt) {
  LoadStart();
  // The first start serves only to read the price off the label. The money is then stored and the
  // scene loaded again, so the shop opens with exactly that amount.
  const int price = [&] {
    OpenShop();
    return Price("Hand03");
  }();
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, price);
  LoadStart();
  ShopUIController& shop = OpenShop();
  EXPECT_EQ(ShopMoney(), std::to_string(price));
  Press("Hand03");
  EXPECT_TRUE(IsActive("ConfirmBtns"));
  EXPECT_EQ(shop.HandPreviewImg->sprite, Item("Hand03")->children()[0]->GetComponent<UIImage>()->sprite);
  // The preview and its mask must share one picture, or the mask would show another hand's
  // outline.
  EXPECT_EQ(shop.HandPreviewMaskImg->sprite, shop.HandPreviewImg->sprite);
  // The value Stored gives here for a hand with nothing saved; after the purchase it is 1.
  EXPECT_EQ(Stored("Hand03"), -12345) << "an offer stores nothing";
  Press("ConfirmBuyBtn");
  EXPECT_FALSE(IsActive("ConfirmBtns"));
  EXPECT_EQ(Stored(PrefsKeys::UserTotalMoney), 0);
  EXPECT_EQ(ShopMoney(), "0");
  // The menu behind the shop has its own money text, which must follow the purchase too.
  EXPECT_EQ(menu().userTotalMoneyText->text, "0");
  EXPECT_EQ(Stored("Hand03"), 1);
  EXPECT_EQ(PlayerPrefs::GetString(PrefsKeys::handPrefab), "Hand03");
  // The list is stored next to the hand, so that the next start can open the right one.
  EXPECT_EQ(PlayerPrefs::GetString(PrefsKeys::ShopListName), "GeneralContent");
  GameObject* item = Item("Hand03");
  EXPECT_FALSE(Shown(item, "Mask"));
  EXPECT_FALSE(Shown(item, "Cost"));
  EXPECT_TRUE(Shown(item, "PurchasedImg"));
  EXPECT_EQ(ColourOf(item), ShopUIController::kHighlight);
  EXPECT_EQ(ColourOf(Item("Hand01")), kWhite) << "one hand is highlighted at a time";
  EXPECT_EQ(shop.chosen(), item);
  // Gives the animator a frame to enter the new state before it is read.
  Frame();
  EXPECT_EQ(item->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name, "Selected");
}

TEST_F(Shop, OneCoinShortFlashesTheMoneyAndChangesNothing) {
  LoadStart();
  OpenShop();
  const int price = Price("Hand02");
  // The largest amount that must still be refused.
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, price - 1);
  LoadStart();
  ShopUIController& shop = OpenShop();
  const std::string before = StoreState();
  // The confirmation appears although the money is short; the refusal comes only when it is
  // confirmed.
  Buy("Hand02");
  EXPECT_TRUE(Logged("提示用户金钱不足！"));
  EXPECT_TRUE(shop.MoneyAnimation->IsPlaying("MoneyFlicker"));
  EXPECT_FALSE(IsActive("ConfirmBtns"));
  // Covers the choice and the ownership as well as the money, so a refused hand must not even
  // become the chosen one.
  EXPECT_EQ(StoreState(), before);
  EXPECT_EQ(ShopMoney(), std::to_string(price - 1));
  EXPECT_TRUE(Shown(Item("Hand02"), "Mask"));
  EXPECT_EQ(shop.chosen()->name, "Hand01");
}

TEST_F(Shop, PressingAnOwnedHandChoosesItAndNeverTouchesTheMoney) {
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 777);
  PlayerPrefs::SetInt("Hand05", 1);
  LoadStart();
  ShopUIController& shop = OpenShop();
  // Goes away from Hand05 and back, so each press has to change the choice and not just repeat it.
  // Hand01 is owned without anything stored for it.
  for (const char* name : {"Hand05", "Hand01", "Hand05"}) {
    Press(name);
    EXPECT_FALSE(IsActive("ConfirmBtns")) << name;
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKeys::handPrefab), name);
    EXPECT_EQ(shop.chosen()->name, name);
    EXPECT_EQ(Stored(PrefsKeys::UserTotalMoney), 777);
  }
  // A confirmation reaching an owned hand (the offer's hand bought meanwhile) pays nothing.
  shop.mouseClickGo = Item("Hand05");
  shop.BtnConfirm();
  EXPECT_EQ(Stored(PrefsKeys::UserTotalMoney), 777);
  EXPECT_EQ(ShopMoney(), "777");
}

TEST_F(Shop, CancellingAnOfferKeepsThePreviousChoice) {
  // More than enough for the offer, so only the cancelling can be what prevents the purchase.
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 100000);
  PlayerPrefs::SetInt("Hand02", 1);
  PlayerPrefs::SetString(PrefsKeys::handPrefab, "Hand02");
  LoadStart();
  ShopUIController& shop = OpenShop();
  // Taken once the shop is open, so anything stored on opening is not mistaken for an effect of
  // the offer.
  const std::string before = StoreState();
  Press("Hand04");
  Press("ConfirmCancelBtn");
  EXPECT_FALSE(IsActive("ConfirmBtns"));
  EXPECT_EQ(StoreState(), before);
  EXPECT_EQ(shop.chosen()->name, "Hand02");
  EXPECT_EQ(ColourOf(Item("Hand02")), ShopUIController::kHighlight);
  EXPECT_EQ(ColourOf(Item("Hand04")), kWhite);
  EXPECT_TRUE(Shown(Item("Hand04"), "Mask"));
}

TEST_F(Shop, APriceThatIsNotAWholeNumberBuysNothingAndSaysWhy) {
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 100000);
  LoadStart();
  OpenShop();
  // "12a" and "1e3" start with digits, so a parser that stops at the first other character would
  // sell the hand for 12 or 1. "-5" would add money instead of taking it.
  for (const char* price : {"12a", "", "-5", "1e3"}) {
    // The purchase reads its price from this label, so changing the text is enough to break it.
    Child(Item("Hand02"), "Cost")->GetComponent<Text>()->text = price;
    const std::string before = StoreState();
    Buy("Hand02");
    EXPECT_EQ(StoreState(), before) << price;
    EXPECT_TRUE(Shown(Item("Hand02"), "Mask")) << price;
    // The log must quote the text as it stood on the label.
    EXPECT_TRUE(LoggedContaining("is not a whole number of coins (\"" + std::string(price) + "\")")) << price;
  }
}

TEST_F(Shop, ThousandsShowInTheirShortFormRightAfterAPurchase) {
  PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 150000);
  LoadStart();
  OpenShop();
  EXPECT_EQ(ShopMoney(), "150K");
  const int price = Price("Hand02");
  Buy("Hand02");
  const std::string expected = StartScript::MoneyFormatConversionS(nullptr, 150000 - price);
  // Makes sure the rest is still large enough for the short form; otherwise the comparison would
  // say nothing about it.
  ASSERT_EQ(expected.back(), 'K');
  EXPECT_EQ(ShopMoney(), expected);
  EXPECT_EQ(menu().userTotalMoneyText->text, expected);
}

TEST_F(Shop, TheNextStartRestoresOwnershipTheChoiceItsListAndTheScroll) {
  // Rows are 240 high, so an offset of 2 * 240 = 480 puts the third row at the top. Hand06 is in
  // that row, Hand09 in the second row of the special list, and Hand02 in the first row, which
  // needs no scroll.
  struct Case {
    const char* hand;
    bool special;
    float scroll;  // the content's top offset: the chosen hand's row at the top
  } cases[] = {{"Hand06", false, 2 * 240.0f}, {"Hand09", true, 240.0f}, {"Hand02", false, 0.0f}};
  for (const Case& c : cases) {
    // Without this the hand and list bought in the case before would still be stored.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 100000);
    LoadStart();
    ShopUIController& first = OpenShop();
    // The general list is the one shown on a fresh start, so a special hand needs the other tab
    // before it can be pressed.
    if (c.special) Press("SpecialToggle");
    EXPECT_EQ(IsActive("SpecialRect"), c.special);
    Buy(c.hand);
    EXPECT_EQ(first.chosen()->name, c.hand);

    // The preferences are kept this time: what the shop shows from here on comes from the store.
    LoadStart();
    ShopUIController& shop = OpenShop();
    EXPECT_EQ(shop.SpecialToggle->isOn, c.special) << c.hand;
    EXPECT_EQ(shop.generalToggle->isOn, !c.special) << c.hand;
    EXPECT_EQ(IsActive("SpecialRect"), c.special) << c.hand;
    EXPECT_EQ(IsActive("GeneralRect"), !c.special) << c.hand;
    ScrollRect* list = c.special ? shop.SpecialRect.get() : shop.GeneralRect.get();
    // The list goes to the chosen hand's row (and springs back within its ends): the
    // hand is in view.
    RunUntil(Time::timeAsDouble() + 1.0);
    const UIRect view = list->viewport->CanvasRect(), itemRect = Item(c.hand)->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_GE(itemRect.y, view.y - 0.5f) << c.hand;
    EXPECT_LE(itemRect.yMax(), view.yMax() + 0.5f) << c.hand;
    // The spring may have moved the content since the shop opened. Calling this again sets the
    // offset for the chosen hand afresh, and it is read before another frame can change it.
    shop.SetCurrentRectT();
    EXPECT_NEAR(list->content->offsetMax().y, c.scroll, 0.5f) << c.hand;
    ASSERT_NE(shop.chosen(), nullptr);
    EXPECT_EQ(shop.chosen()->name, c.hand);
    GameObject* item = Item(c.hand);
    EXPECT_EQ(ColourOf(item), ShopUIController::kHighlight);
    EXPECT_FALSE(Shown(item, "Mask"));
    EXPECT_TRUE(Shown(item, "PurchasedImg"));
    EXPECT_EQ(ColourOf(Item("Hand01")), kWhite);
  }
}

TEST_F(Shop, AStoredChoiceThatNamesNoItemOrNoListStillOpensTheShop) {
  // The hand and the list are looked up separately. An unknown hand still opens the stored list,
  // with nothing highlighted, and an unknown list falls back to the general one, with the hand
  // still highlighted.
  struct Case {
    const char* hand;
    const char* list;
    const char* chosen;  // the highlighted item, "" for none
  } cases[] = {{"NoSuchHand", "GeneralContent", ""}, {"NoSuchHand", "SpecialContent", ""},
               {"Hand01", "NoSuchList", "Hand01"}};
  for (const Case& c : cases) {
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString(PrefsKeys::handPrefab, c.hand);
    PlayerPrefs::SetString(PrefsKeys::ShopListName, c.list);
    LoadStart();
    ShopUIController& shop = OpenShop();
    const bool special = std::string(c.list) == "SpecialContent";
    EXPECT_EQ(IsActive("SpecialRect"), special) << c.list;
    EXPECT_EQ(IsActive("GeneralRect"), !special) << c.list;
    ScrollRect* list = special ? shop.SpecialRect.get() : shop.GeneralRect.get();
    EXPECT_FLOAT_EQ(list->content->offsetMax().y, 0.0f) << "no scroll for " << c.hand;
    // chosen() is null when the stored name matches no item, so it is tested before its name is
    // read.
    EXPECT_EQ(shop.chosen() ? shop.chosen()->name : std::string(), c.chosen) << c.hand << " in " << c.list;
    EXPECT_FALSE(IsActive("ConfirmBtns"));
    EXPECT_EQ(ShopMoney(), "0");
  }
}

TEST_F(Shop, TheBoughtHandIsTheHandTheNextGameCreatesInBothModes) {
  for (const char* scene : {"02_AdultMode", "03_ChildMode"}) {
    // Otherwise both hands would be owned already in the second pass, and Buy would wait for a
    // confirmation that does not come.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(PrefsKeys::UserTotalMoney, 100000);
    LoadStart();
    OpenShop();
    Buy("Hand04");
    Press("SpecialToggle");
    Buy("Hand08");  // the last bought is the one chosen
    Press("ShopCloseBtn");
    // The scene's name only selects the button; the game is entered through the menu as a player
    // would.
    Press(std::string(scene) == "02_AdultMode" ? "PlayBtn" : "ChildModeBtn");
    Frame();
    // An assertion, because the next lines use the hand that the new scene has created.
    ASSERT_TRUE(HandController::_insdence) << scene;
    EXPECT_EQ(HandController::_insdence->gameObject().name, "Hand08") << scene;
    EXPECT_EQ(HandController::_insdence->gameObject().tag, "Hands");
  }
}

}  // namespace
}  // namespace qh::test
