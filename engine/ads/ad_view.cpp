/*
 * Builds the objects that put an ad on screen and poses them by the time passed in. Both views
 * hang their own root under one shared canvas, let the creative fill a "Creative" child, and add
 * the badge and controls around it. The network then calls Step once a frame; for a video its
 * result says when the reward is due. The views hold their objects through Ref and check them
 * before use. A FullScreenView must be ended with TakeDown, as it has no destructor to remove its
 * objects, while a BannerStrip removes its own.
 */
#include "engine/ads/ad_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/image/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_area.h"
#include "engine/ui/text.h"

namespace qh::ads::detail {
namespace {

// Above every scene's interface, kept across scene loads.
constexpr int kAdCanvasOrder = 1000;

// Made on first use and shared by every ad. The reference is checked on each call, so a canvas
// that is gone is replaced by a new one.
GameObject* AdCanvas() {
  static Ref<GameObject> canvas;
  if (GameObject* c = canvas.get()) return c;
  GameObject* c = CreateGameObject("HouseAds");
  c->AddComponent<Canvas>()->sortingOrder = kAdCanvasOrder;
  c->AddComponent<RectTransform>()->Stretch();
  DontDestroyOnLoad(c);
  canvas = c;
  return c;
}

GameObject* Child(GameObject* parent, std::string name) {
  GameObject* go = parent->AddChild(std::move(name));
  go->AddComponent<RectTransform>()->Stretch();
  return go;
}

GameObject* Placed(GameObject* parent, std::string name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  GameObject* go = parent->AddChild(std::move(name));
  go->AddComponent<RectTransform>()->Place(anchor, offset, size);
  return go;
}

// With catchesPresses false the image is only decoration and lets a press go to what lies behind
// it.
UIImage* Fill(GameObject* go, Color color, bool catchesPresses) {
  auto* image = go->AddComponent<UIImage>();
  image->color = color;
  image->raycastTarget = catchesPresses;
  return image;
}

Text* Caption(GameObject* go, std::string text, int size, Color color, TextAnchor anchor = TextAnchor::MiddleCenter) {
  auto* t = go->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = size;
  t->color = color;
  t->alignment = anchor;
  t->fontStyle = FontStyle::Bold;
  // Text must not take presses, or the "×" would block the close button it lies on.
  t->raycastTarget = false;
  return t;
}

// A soft-edged white disk, tinted by the image that shows it (the close control).
std::shared_ptr<Sprite> Disk() {
  // Drawn once, on first use, and shared from then on.
  static const std::shared_ptr<Sprite> sprite = [] {
    constexpr int n = 64;
    Image image(n, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Distance from the pixel's centre to the disk's centre, with alpha falling from 1 to 0
        // over the last pixel of the radius 32. Pixel (0, 32) has d of about 31.504, so a is 0.496
        // and the stored alpha 126; the corner (0, 0) has d of about 44.5 and is clamped to 0.
        const float d = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f);
        const float a = std::clamp(n / 2.0f - d, 0.0f, 1.0f);
        std::uint8_t* p = image.at(x, y);
        // White even where alpha is 0, so the tint alone sets the colour, soft edge included.
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<std::uint8_t>(a * 255.0f);
      }
    auto s = std::make_shared<Sprite>();
    s->name = "Ads/Disk";
    s->texture = std::make_shared<Texture>(s->name, std::move(image));
    return s;
  }();
  return sprite;
}

// The "Ad" badge every ad carries.
void Badge(GameObject* parent, glm::vec2 anchor, glm::vec2 offset) {
  GameObject* badge = Placed(parent, "AdBadge", anchor, offset, {52.0f, 30.0f});
  Fill(badge, Color{1.0f, 0.80f, 0.20f, 1.0f}, false);
  Caption(badge, "Ad", 20, Color{0.15f, 0.12f, 0.05f, 1.0f});
}

// The fallback picture: a flat colour with a caption. It keeps the empty Animate, so it stands
// still.
class Plain final : public AdCreative {
 public:
  explicit Plain(AdFormat format) : format_(format) {}
  void Build(GameObject& root) override {
    Fill(&root, Color{0.16f, 0.18f, 0.26f, 1.0f}, false);
    GameObject* label = Child(&root, "HouseAdText");
    Caption(label, format_ == AdFormat::Banner ? "House ad" : "A house ad", format_ == AdFormat::Banner ? 28 : 44,
            Colors::White);
  }

 private:
  AdFormat format_;
};

}  // namespace

std::unique_ptr<AdCreative> PlainCreative(AdFormat format) { return std::make_unique<Plain>(format); }

// Adds the parts from back to front: backdrop, picture, badge, controls. The slot is held weakly,
// so the view does not keep a destroyed ad object's state alive. A null creative leaves the
// picture empty.
FullScreenView::FullScreenView(const std::shared_ptr<AdSlot>& slot, Spec spec, std::unique_ptr<AdCreative> creative,
                               double now)
    : slot_(slot), spec_(std::move(spec)), creative_(std::move(creative)), start_(now) {
  GameObject* root = Child(AdCanvas(), spec_.rewarded ? "HouseAdVideo" : "HouseAdInterstitial");
  root_ = root;
  // The backdrop takes every press, so nothing under the ad is touched; it covers a phone's
  // notch and bars too, where the ad's controls keep clear of.
  GameObject* backdrop = Child(root, "AdBackdrop");
  backdrop->AddComponent<ScreenArea>();
  Fill(backdrop, Color{0.02f, 0.02f, 0.03f, 1.0f}, true);
  GameObject* picture = Child(root, "Creative");
  if (creative_) creative_->Build(*picture);
  if (!spec_.rewarded) {
    // A press on the picture is a click through to the advertised game.
    if (auto* image = picture->GetComponent<UIImage>()) image->raycastTarget = true;
    else Fill(picture, Color{0, 0, 0, 0}, true);
    // The click is only reported; the ad stays up until it is closed.
    picture->AddComponent<Button>()->onClick.AddListener([through = spec_.onClickThrough] {
      if (through) through();
    });
  }

  Badge(root, {0.0f, 1.0f}, {16.0f, -18.0f});
  if (spec_.rewarded) {
    GameObject* pill = Placed(root, "AdCountdown", {0.0f, 1.0f}, {80.0f, -14.0f}, {230.0f, 38.0f});
    Fill(pill, Color{0.0f, 0.0f, 0.0f, 0.55f}, false);
    countdown_ = Caption(Child(pill, "AdCountdownText"), "", 22, Colors::White);
    GameObject* bar = Placed(root, "AdProgress", {0.5f, 0.0f}, {0.0f, 0.0f}, {540.0f, 8.0f});
    Fill(bar, Color{1.0f, 1.0f, 1.0f, 0.25f}, false);
    // Step looks this image up by the path "AdProgress/AdProgressFill", so renaming either object
    // stops the bar from moving.
    UIImage* done = Fill(Child(bar, "AdProgressFill"), Color{1.0f, 0.80f, 0.20f, 1.0f}, false);
    done->type = ImageType::Filled;
    done->fillMethod = FillMethod::Horizontal;
    done->fillAmount = 0.0f;
  }
  GameObject* close = Placed(root, "AdCloseBtn", {1.0f, 1.0f}, {-14.0f, -12.0f}, {60.0f, 60.0f});
  Fill(close, Color{0.0f, 0.0f, 0.0f, 0.6f}, true)->sprite = Disk();
  Caption(Child(close, "AdCloseText"), "×", 40, Colors::White);
  // The lambda carries its own copy of onClose, because the call destroys this view and spec_ with
  // it.
  close->AddComponent<Button>()->onClick.AddListener([onClose = spec_.onClose] {
    if (onClose) onClose();  // takes this view down
  });
  close_ = close;
  // Poses the first frame at t = 0; without it the countdown would be blank and an interstitial's
  // close control would show before its delay.
  Step(now);
}

bool FullScreenView::Step(double now) {
  const double t = std::max(0.0, now - start_);
  if (creative_) creative_->Animate(t, spec_.length);
  // The 1e-9 absorbs rounding in the clock, so the control appears on the frame that reaches
  // closeAfter and not one later. With closeAfter 0 it shows from the start.
  if (GameObject* c = close_.get()) c->SetActive(t + 1e-9 >= spec_.closeAfter);
  // An interstitial has no end of its own, so it never reports one.
  if (!spec_.rewarded) return false;
  const double left = std::max(0.0, spec_.length - t);
  // Rounded up, so 4.2 seconds left reads "5 s" and 0 appears only at the end. Taking off 1e-9
  // keeps a rounding error just above 5 from reading 6.
  if (Text* label = countdown_.get()) label->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-9))) + " s";
  // The share played, capped at 1: 7.5 s of a 30 s video fills 0.25. A length of 0 counts as full,
  // which avoids dividing by zero.
  if (GameObject* root = root_.get())
    if (GameObject* fill = root->FindChild("AdProgress/AdProgressFill"))
      if (auto* image = fill->GetComponent<UIImage>())
        image->fillAmount = spec_.length > 0.0 ? static_cast<float>(std::min(1.0, t / spec_.length)) : 1.0f;
  // True makes BeginFrame end the ad with the reward; the close control ends it without one.
  return t + 1e-9 >= spec_.length;
}

void FullScreenView::TakeDown() {
  if (GameObject* root = root_.get()) {
    // Switched off first, so the ad is out of sight whenever the destruction itself takes place.
    root->SetActive(false);
    Destroy(root);
  }
  // With the reference cleared, a second TakeDown does nothing.
  root_.reset();
}

// The slot pointer only identifies the strip's owner and is never dereferenced here; Dismiss
// removes the strip when the ad object goes.
BannerStrip::BannerStrip(const AdSlot* slot, AdPosition position, float safeAreaBottom,
                         std::unique_ptr<AdCreative> creative)
    : slot_(slot), creative_(std::move(creative)) {
  const bool bottom = position == AdPosition::Bottom;
  GameObject* root = AdCanvas()->AddChild("HouseAdBanner");
  auto* rect = root->AddComponent<RectTransform>();
  // The anchors span the full width, so a sizeDelta of 0 across means exactly as wide as the
  // canvas. With the pivot on the same edge the height grows inwards: at the bottom with
  // safeAreaBottom 34, the strip covers 34 to 118. At the top it sits flush with the edge.
  rect->anchorMin = {0.0f, bottom ? 0.0f : 1.0f};
  rect->anchorMax = {1.0f, bottom ? 0.0f : 1.0f};
  rect->pivot = {0.5f, bottom ? 0.0f : 1.0f};
  rect->sizeDelta = {0.0f, kBannerHeight};
  rect->anchoredPosition = {0.0f, bottom ? safeAreaBottom : 0.0f};
  Fill(root, Color{0.10f, 0.10f, 0.14f, 1.0f}, true);  // a press on the strip stays on it
  GameObject* picture = Child(root, "Creative");
  if (creative_) creative_->Build(*picture);
  Badge(root, {0.0f, 1.0f}, {6.0f, -6.0f});
  root_ = root;
}

BannerStrip::~BannerStrip() {
  if (GameObject* root = root_.get()) Destroy(root);
}

// Hiding keeps the objects and the creative, so the same strip can be shown again.
void BannerStrip::SetVisible(bool on) {
  if (GameObject* root = root_.get()) root->SetActive(on);
}

void BannerStrip::Step(double now) {
  GameObject* root = root_.get();
  if (!root || !root->activeSelf()) return;
  // A negative start_ means not started; the clock begins at the first step on which the strip is
  // visible. It is not stopped by hiding: started at 10 and hidden from 12 to 20, the picture
  // resumes at 10 seconds, not 2.
  if (start_ < 0.0) start_ = now;
  if (creative_) creative_->Animate(now - start_, 0.0);
}

}  // namespace qh::ads::detail
