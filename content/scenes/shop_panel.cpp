// The hand shop: two lists of hands (general and special) under two tabs, each hand a card
// with its picture, a lock while not owned, its price and an owned badge; a confirmation
// with a preview before money is spent.
#include <memory>
#include <string>

#include "content/gen/canvas.h"
#include "content/gen/hands.h"
#include "content/scenes/start_panels.h"
#include "content/scenes/ui_kit.h"
#include "content/start_resources.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/render/ui_style.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "menu/shop_ui_controller.h"
#include "menu/start_script.h"

namespace qh::content::start {
namespace {

using namespace ui;

// Two cards 210 wide with middles at -112 and 112 span -217 to -7 and 7 to 217: 14 between them
// and 15 to the list's edges. A pitch of 240 for cards 224 high leaves 16 between rows.
constexpr float kListWidth = 464.0f, kListHeight = 600.0f;
constexpr float kItemWidth = 210.0f, kItemHeight = 224.0f, kRowPitch = 240.0f, kColumnX = 112.0f;

// One controller for all items, built on the first call. The empty path means the item that
// carries the Animator, and "SelectFrame" its child made in BuildItem.
std::shared_ptr<const AnimatorController> ItemController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto normal = std::make_shared<AnimationClip>();
    normal->name = "ItemNormal";
    normal->length = 0.1f;
    // Keys every channel that the selected clip changes, so an item that loses the selection goes
    // back to its plain size with the frame hidden.
    normal->Key("", AnimChannel::ScaleX, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleY, 0.0f, 1.0f)
        .Key("SelectFrame", AnimChannel::ColorA, 0.0f, 0.0f);
    auto selected = std::make_shared<AnimationClip>();
    selected->name = "ItemSelected";
    selected->length = 0.12f;
    // The card grows by 4 percent over 0.12 s, while the frame has a single key and so shows at
    // once.
    selected->Key("", AnimChannel::ScaleX, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleX, 0.12f, 1.04f)
        .Key("", AnimChannel::ScaleY, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleY, 0.12f, 1.04f)
        .Key("SelectFrame", AnimChannel::ColorA, 0.0f, 1.0f);
    auto c = std::make_shared<AnimatorController>();
    c->name = "ShopItem";
    c->states = {{"Normal", normal, 1.0f, {}}, {"Selected", selected, 1.0f, {}}};
    c->defaultState = "Normal";
    return c;
  }();
  return controller;
}

// Not enough money: the money display flashes red and jumps.
std::shared_ptr<const AnimationClip> MoneyFlickerClip() {
  static const std::shared_ptr<const AnimationClip> clip = [] {
    auto c = std::make_shared<AnimationClip>();
    c->name = "MoneyFlicker";
    c->length = 0.6f;
    // Green and blue dip to 0.25 at 0.1, 0.3 and 0.5 and are back at 1 at 0.2, 0.4 and 0.6. The
    // loop writes the start and the bottom of each dip; the last return has no next pass to write
    // it, so it is added after the loop.
    for (float t : {0.0f, 0.2f, 0.4f}) {
      c->Key("", AnimChannel::ColorG, t, 1.0f).Key("", AnimChannel::ColorG, t + 0.1f, 0.25f);
      c->Key("", AnimChannel::ColorB, t, 1.0f).Key("", AnimChannel::ColorB, t + 0.1f, 0.25f);
    }
    c->Key("", AnimChannel::ColorG, 0.6f, 1.0f).Key("", AnimChannel::ColorB, 0.6f, 1.0f);
    // The jump peaks with the first dip and then settles over the remaining half second, ending at
    // normal size.
    c->Key("", AnimChannel::ScaleX, 0.0f, 1.0f).Key("", AnimChannel::ScaleX, 0.1f, 1.15f)
        .Key("", AnimChannel::ScaleX, 0.6f, 1.0f);
    c->Key("", AnimChannel::ScaleY, 0.0f, 1.0f).Key("", AnimChannel::ScaleY, 0.1f, 1.15f)
        .Key("", AnimChannel::ScaleY, 0.6f, 1.0f);
    return c;
  }();
  return clip;
}

// The item's card: a white rim around a half-clear middle, so the chosen hand's colour
// shows as a bright rim and a light wash rather than a block of colour.
std::shared_ptr<Sprite> ItemCardSprite() {
  static const std::shared_ptr<Sprite> sprite = SpriteOf("UI/ShopItemCard", [](float) {
    const int w = static_cast<int>(kItemWidth), h = static_cast<int>(kItemHeight);
    gen::Canvas c(w, h);
    c.FillRoundedRect({0.0f, 0.0f}, {float(w), float(h)}, 24.0f, glm::vec4(1.0f));
    gen::Canvas inner(w, h);
    inner.FillRoundedRect({6.0f, 6.0f}, {float(w) - 6.0f, float(h) - 6.0f}, 19.0f, glm::vec4(1.0f));
    // Thins the card by the inner shape's coverage: the 6 wide rim keeps alpha 1, the middle drops
    // to 1 - 0.45 = 0.55, and a half-covered edge pixel gets 0.775. Multiplying leaves the clear
    // outer corners clear.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) c.At(x, y).a *= 1.0f - 0.45f * inner.At(x, y).a;
    return c.ToImage();
  });
  return sprite;
}

// One item, children in the order the shop reads them: picture, "Mask", "Cost",
// "PurchasedImg", then "Name" and the selection frame. A hand of price 0 is owned.
void BuildItem(GameObject* list, const gen::HandStyle& hand, int slot, ShopUIController* shop) {
  // Even slots go left, odd ones right, and the whole-number division gives the row. Slot 3 is on
  // the right in row 1, so its middle lies kFirstRowY + 240 below the content's top.
  const glm::vec2 at{(slot % 2 == 0 ? -kColumnX : kColumnX), -ShopUIController::kFirstRowY - kRowPitch * (slot / 2)};
  // The object takes hand.name, the same key the icon path is made from; the text the player reads
  // is hand.label.
  GameObject* item = list->AddChild(std::string(hand.name));
  auto* rect = item->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
  rect->pivot = {0.5f, 0.5f};
  rect->anchoredPosition = at;
  rect->sizeDelta = {kItemWidth, kItemHeight};
  AddImage(item, Colors::White, ItemCardSprite());
  item->AddComponent<Animator>()->controller = ItemController();
  // The card's image is the surface for the tap, so the picture, lock, coin and badge on top of it
  // are taken out of pointer hits.
  item->AddComponent<Button>()->onClick.AddPersistent(shop, "SelectHand");

  GameObject* picture = Rect(item, "HandImg", {0.5f, 1.0f}, {0.0f, -10.0f}, {170.0f, 126.0f});
  auto* image = AddImage(picture, Colors::White, Resources::Load<Sprite>(HandIconPath(hand.name)));
  image->preserveAspect = true;
  image->raycastTarget = false;

  // Sets the starting look only. At price 0 the lock and cost are off and the badge is on; at any
  // other price it is the reverse. Cost and badge share the bottom of the card, so they must not
  // show together.
  const bool free = hand.price == 0;
  GameObject* mask = Rect(item, "Mask", {0.5f, 1.0f}, {0.0f, -10.0f}, {186.0f, 126.0f});
  AddRounded(mask, Color{0.10f, 0.08f, 0.12f, 0.42f}, 18.0f)->raycastTarget = false;
  AddImage(Rect(mask, "Lock", {1.0f, 1.0f}, {-8.0f, -8.0f}, {40.0f, 40.0f}), Colors::White, MenuIcon("Lock"))
      ->raycastTarget = false;
  mask->SetActive(!free);

  GameObject* cost = Rect(item, "Cost", {0.5f, 0.0f}, {16.0f, 10.0f}, {150.0f, 40.0f});
  AddText(cost, std::to_string(hand.price), 28, Color{0.55f, 0.30f, 0.02f, 1.0f}, TextAnchor::MiddleLeft, true);
  AddImage(Rect(cost, "Coin", {0.0f, 0.5f}, {-38.0f, 0.0f}, {32.0f, 32.0f}), Colors::White, CoinSprite())
      ->raycastTarget = false;
  cost->SetActive(!free);

  GameObject* owned = Rect(item, "PurchasedImg", {0.5f, 0.0f}, {0.0f, 10.0f}, {140.0f, 40.0f});
  AddRounded(owned, kGood, 20.0f)->raycastTarget = false;
  AddImage(Rect(owned, "Tick", {0.0f, 0.5f}, {8.0f, 0.0f}, {30.0f, 30.0f}), Colors::White, MenuIcon("Tick"))
      ->raycastTarget = false;
  AddText(Rect(owned, "OwnedText", {0.0f, 0.5f}, {42.0f, 0.0f}, {92.0f, 36.0f}), "Owned", 22, Colors::White,
          TextAnchor::MiddleLeft, true);
  owned->SetActive(free);

  AddText(Rect(item, "Name", {0.5f, 0.0f}, {0.0f, 54.0f}, {200.0f, 30.0f}), std::string(hand.label), 22, kInk,
          TextAnchor::MiddleCenter, true);
  GameObject* frame = Fill(item, "SelectFrame");
  // Reaches 5 beyond the card on every side: 210 + 10 = 220 and 224 + 10 = 234, the size asked of
  // FrameSprite below. A new item size needs those two numbers changed as well.
  frame->GetComponent<RectTransform>()->SetOffsetMin({-5.0f, -5.0f});
  frame->GetComponent<RectTransform>()->SetOffsetMax({5.0f, 5.0f});
  // Starts at alpha 0; the selected clip raises it.
  AddImage(frame, Color{kPrimary.r, kPrimary.g, kPrimary.b, 0.0f}, FrameSprite(220, 234))->raycastTarget = false;
}

// Builds one scrolling list and fills it with the hands of the wanted kind. The content object
// goes back through parentOut, which refers to a field of the shop, and the scroll rect is
// returned.
ScrollRect* BuildList(GameObject* card, const char* name, const char* contentName, bool special,
                      ShopUIController* shop, Ref<GameObject>& parentOut) {
  GameObject* view = Rect(card, name, {0.5f, 0.0f}, {0.0f, 28.0f}, {kListWidth, kListHeight});
  AddRounded(view, Color{0.90f, 0.86f, 0.79f, 1.0f}, 22.0f);
  GameObject* viewport = Fill(view, "Viewport");
  AddImage(viewport, Color{1.0f, 1.0f, 1.0f, 0.0f});
  viewport->AddComponent<Mask>()->showMaskGraphic = false;
  GameObject* content = viewport->AddChild(contentName);
  auto* rect = content->AddComponent<RectTransform>();
  rect->anchorMin = {0.0f, 1.0f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->pivot = {0.5f, 1.0f};
  // Counts only the hands that belong to this list, so those of the other kind leave no holes in
  // the grid.
  int slot = 0;
  for (const gen::HandStyle& hand : gen::HandStyles())
    if (hand.list == (special ? gen::HandList::Special : gen::HandList::General)) BuildItem(content, hand, slot++, shop);
  // After the loop slot is the number of items, and adding 1 before halving rounds the rows up.
  // Five hands need three rows, 3 * 240 + 8 = 728, more than the 600 in view; an empty list is 8
  // high.
  rect->sizeDelta = {0.0f, kRowPitch * ((slot + 1) / 2) + 8.0f};
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = rect;
  scroll->viewport = viewport->GetComponent<RectTransform>();
  parentOut = content;
  return scroll;
}

// The tab's rounded background takes the press and the filled "On" shape over it is the toggle's
// graphic. Every tab starts off; the caller picks the first one to be on.
Toggle* Tab(GameObject* card, const char* name, const char* caption, float x, ToggleGroup* group) {
  GameObject* tab = Rect(card, name, {0.5f, 1.0f}, {x, -150.0f}, {210.0f, 60.0f});
  AddRounded(tab, kSecondary, 30.0f);
  GameObject* on = Fill(tab, "On");
  auto* onImage = AddRounded(on, kPrimary, 30.0f);
  onImage->raycastTarget = false;
  AddText(Fill(tab, "Label"), caption, 28, Colors::White, TextAnchor::MiddleCenter, true);
  auto* toggle = tab->AddComponent<Toggle>();
  toggle->graphic = onImage;
  toggle->group = group;
  toggle->SetIsOnWithoutNotify(false);
  return toggle;
}

// A child of the shop's panel rather than of the canvas, so it goes away with the shop. Name,
// price and pictures are left blank here and are reached through the shop's fields.
void BuildConfirmation(GameObject* shopPanel, ShopUIController* shop) {
  const Panel p = MakePanel(shopPanel, "ConfirmBtns", {420.0f, 560.0f});
  Label(p.card, "ConfirmTitle", "Buy this hand?", {0.5f, 1.0f}, {0.0f, -28.0f}, {380.0f, 56.0f}, 40, kInk, true);
  // Made before the preview so that it lies beneath it, 8 to the right and 10 lower, as its
  // shadow.
  GameObject* shadow = Rect(p.card, "HandPreviewMaskImg", {0.5f, 1.0f}, {8.0f, -104.0f}, {240.0f, 220.0f});
  shop->HandPreviewMaskImg = AddImage(shadow, Color{0.0f, 0.0f, 0.0f, 0.22f});
  shop->HandPreviewMaskImg->preserveAspect = true;
  shop->HandPreviewMaskImg->raycastTarget = false;
  GameObject* preview = Rect(p.card, "HandPreviewImg", {0.5f, 1.0f}, {0.0f, -94.0f}, {240.0f, 220.0f});
  shop->HandPreviewImg = AddImage(preview, Colors::White);
  shop->HandPreviewImg->preserveAspect = true;
  shop->HandPreviewImg->raycastTarget = false;
  shop->offerNameText = Label(p.card, "OfferName", "", {0.5f, 1.0f}, {0.0f, -320.0f}, {380.0f, 44.0f}, 32, kInk, true);
  // The coin and a price of four or five digits, centred together.
  GameObject* price = Rect(p.card, "OfferPrice", {0.5f, 1.0f}, {0.0f, -366.0f}, {160.0f, 44.0f});
  // Placed by its left edge, so that the number begins at -22 whatever its length. The coin starts
  // 44 further left, at -66, so a number about 88 wide ends at 66 and the pair is centred.
  price->GetComponent<RectTransform>()->pivot = {0.0f, 1.0f};
  price->GetComponent<RectTransform>()->anchoredPosition.x = -22.0f;
  shop->offerCostText = AddText(price, "", 32, Color{0.55f, 0.30f, 0.02f, 1.0f}, TextAnchor::MiddleLeft, true);
  AddImage(Rect(price, "Coin", {0.0f, 0.5f}, {-44.0f, 0.0f}, {36.0f, 36.0f}), Colors::White, CoinSprite())
      ->raycastTarget = false;
  MakeButton(p.card, "ConfirmBuyBtn", "Buy", {0.5f, 0.0f}, {92.0f, 28.0f}, {170.0f, 76.0f}, kGood, shop, "BtnConfirm",
             34);
  MakeButton(p.card, "ConfirmCancelBtn", "Cancel", {0.5f, 0.0f}, {-92.0f, 28.0f}, {170.0f, 76.0f}, kSecondary, shop,
             "BtnCancel", 30);
  // The whole panel, not just the two buttons, so hiding it takes the preview and price along.
  shop->confirmBtns = p.panel;
}

}  // namespace

// The controller comes first because the item buttons name it as their target. The toggle group
// must exist before the tabs that join it, and the tabs and lists before the listeners that link
// them.
GameObject* BuildShopPanel(GameObject* canvas, StartScript* menu) {
  const Panel p = MakePanel(canvas, "ShopUI", {500.0f, 860.0f}, -10.0f);
  auto* shop = p.panel->AddComponent<ShopUIController>();
  Label(p.card, "ShopTitle", "Hand Shop", {0.5f, 1.0f}, {0.0f, -24.0f}, {300.0f, 60.0f}, 44, kPrimary, true);

  GameObject* money = Rect(p.card, "ShopMoney", {0.0f, 1.0f}, {24.0f, -90.0f}, {190.0f, 44.0f});
  AddImage(Rect(money, "Coin", {0.0f, 0.5f}, {0.0f, 0.0f}, {40.0f, 40.0f}), Colors::White, CoinSprite())
      ->raycastTarget = false;
  // With the pivot a fifth of the way in, the x is raised by the same fifth: 48 + 28 = 76 keeps
  // the left edge at 48, 8 clear of the 40 wide coin.
  GameObject* moneyLabel = Rect(money, "ShopMoneyText", {0.0f, 0.5f}, {48.0f + 0.2f * 140.0f, 0.0f}, {140.0f, 44.0f});
  moneyLabel->GetComponent<RectTransform>()->pivot = {0.2f, 0.5f};  // the flash grows from the coin side
  shop->_userTotalMoneyText = AddText(moneyLabel, "0", 32, kInk, TextAnchor::MiddleLeft, true);
  auto* flicker = moneyLabel->AddComponent<Animation>();
  flicker->clips = {MoneyFlickerClip()};
  shop->MoneyAnimation = flicker;
  Label(p.card, "ShopHint", "Tap a hand to play with it", {1.0f, 1.0f}, {-24.0f, -96.0f}, {240.0f, 32.0f}, 20,
        kSecondary)->alignment = TextAnchor::MiddleRight;

  auto* group = p.card->AddComponent<ToggleGroup>();
  shop->generalToggle = Tab(p.card, "GeneralToggle", "General", -110.0f, group);
  shop->SpecialToggle = Tab(p.card, "SpecialToggle", "Special", 110.0f, group);
  shop->GeneralRect = BuildList(p.card, "GeneralRect", "GeneralContent", false, shop, shop->GeneralHandParent);
  shop->SpecialRect = BuildList(p.card, "SpecialRect", "SpecialContent", true, shop, shop->SpecialHandParent);
  // The starting state is set by hand on both sides, toggle and list, because the silent setter
  // calls no listener and none is attached yet.
  shop->generalToggle->SetIsOnWithoutNotify(true);
  shop->SpecialRect->gameObject().SetActive(false);
  // Each tab shows its own list.
  for (auto [toggle, list] : {std::pair{shop->generalToggle, shop->GeneralRect}, std::pair{shop->SpecialToggle, shop->SpecialRect}})
    toggle->onValueChanged.AddListener([list = Ref<GameObject>(&list->gameObject())](bool on) {
      // The listener keeps its own Ref to the list, as the loop's variables are gone by the time
      // it runs, and skips a list that no longer exists. Each tab handles only its own list: the
      // one going off hides, the one coming on shows.
      if (list) list->SetActive(on);
    });

  AddCloseButton(p, "ShopCloseBtn", menu);
  // Added last, so the question lies over the card and the close button.
  BuildConfirmation(p.panel, shop);
  return p.panel;
}

}  // namespace qh::content::start
