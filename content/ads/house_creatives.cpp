// The game's own house ads, made from its art: a short "video" reel (notes flying into the
// hand, the knife coming down, a boss, the title), a full-screen card and a banner strip.
#include "content/ads/house_ads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "content/gen/banknote.h"
#include "content/gen/canvas.h"
#include "content/gen/hands.h"
#include "content/gen/knives.h"
#include "content/scenes/ui_kit.h"
#include "engine/ads/house_network.h"
#include "engine/core/game_object.h"
#include "engine/render/ui_style.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace qh::content {
namespace {

using namespace ui;

// The pictures, drawn in software when an ad first shows them (tens of milliseconds) at
// the largest size a creative shows them, in frame-buffer pixels; the renderer lets their
// pixels go once uploaded. Nothing is drawn for a player who never sees an ad.
int Px(float reference, float scale) {
  // Past twice the reference size (a 1080-wide screen) a sharper picture is not seen.
  return ScaledPixels(reference, std::clamp(scale, 0.25f, 2.0f));
}
Image DrawGlow() {
  // A smooth ramp: magnified, it looks the same as one drawn at full size.
  gen::Canvas c(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float d = std::hypot(x - 63.5f, y - 63.5f) / 64.0f;
      c.At(x, y) = glm::vec4(1.0f, 0.85f, 0.45f, std::clamp(1.0f - d, 0.0f, 1.0f) * 0.55f);
    }
  return c.ToImage();
}

struct Art {
  std::shared_ptr<Sprite> hand, knife, boss, note, glow;
};
const Art& TheArt() {
  static const Art art{
      SpriteOf("Ads/Hand", [](float s) { return gen::RenderHandIcon("Hand01_Base", Px(260, s)); }),
      SpriteOf("Ads/Knife", [](float s) { return gen::RenderKnifePreview(gen::MakeKnife(0), Px(380, s), Px(148, s)); }),
      SpriteOf("Ads/Boss", [](float s) { return gen::RenderKnifePreview(gen::MakeBoss(2), Px(460, s), Px(274, s)); }),
      SpriteOf("Ads/Note", [](float s) { return gen::MakeBanknoteTexture(Px(150, s)); }),
      SpriteOf("Ads/Glow", [](float) { return DrawGlow(); }),
  };
  return art;
}

// Smoothstep: flat at both ends, so movements start and stop softly. The clamp lets callers pass
// times outside their ramp: anything before it gives 0, anything after it 1, and a quarter of the
// way gives 0.156.
float Smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}
// 0 → 1 → 0 across [a, b], with ramps of `ramp` at each end.
float Window(float t, float a, float b, float ramp) { return Smooth((t - a) / ramp) * (1.0f - Smooth((t - (b - ramp)) / ramp)); }

RectTransform* RectOf(GameObject* go) { return go->GetComponent<RectTransform>(); }

UIImage* Picture(GameObject* parent, std::string name, std::shared_ptr<Sprite> sprite, glm::vec2 offset, glm::vec2 size) {
  GameObject* go = Rect(parent, std::move(name), {0.5f, 0.5f}, offset, size);
  UIImage* image = AddImage(go, Colors::White, std::move(sprite));
  image->raycastTarget = false;
  image->preserveAspect = true;
  return image;
}

// Changes alpha alone, so the colour given in Build stays.
void Fade(Graphic* g, float alpha) { g->color.a = alpha; }

// The rewarded "video": four beats over the video's length, looping every 4 s within them.
class Reel final : public ads::AdCreative {
 public:
  // Must run before Animate, which uses the pointers stored here without checking them.
  void Build(GameObject& root) override {
    const Art& art = TheArt();
    AddImage(&root, Color{0.16f, 0.09f, 0.07f, 1.0f});
    GameObject* desk = Rect(&root, "ReelDesk", {0.5f, 0.0f}, {0.0f, 0.0f}, {540.0f, 560.0f});
    AddImage(desk, Color{0.45f, 0.27f, 0.15f, 1.0f})->raycastTarget = false;
    glow_ = Picture(&root, "ReelGlow", art.glow, {0.0f, -60.0f}, {520.0f, 520.0f});
    for (int i = 0; i < kStack; ++i)
      stack_[i] = Picture(&root, "ReelNote" + std::to_string(i), art.note, {-120.0f, -250.0f + 6.0f * i}, {150.0f, 75.0f});
    flying_ = Picture(&root, "ReelFlyingNote", art.note, {-120.0f, -200.0f}, {150.0f, 75.0f});
    hand_ = Picture(&root, "ReelHand", art.hand, {110.0f, -240.0f}, {260.0f, 260.0f});
    knife_ = Picture(&root, "ReelKnife", art.knife, {40.0f, 110.0f}, {380.0f, 148.0f});
    // Parked 600 to the right, the same start Animate slides it from; its left edge at 370 is well
    // clear of the desk's edge at 270.
    boss_ = Picture(&root, "ReelBoss", art.boss, {600.0f, 0.0f}, {460.0f, 274.0f});
    title_ = Label(&root, "ReelTitle", "QUICK HANDS", {0.5f, 1.0f}, {0.0f, -110.0f}, {520.0f, 110.0f}, 78, kPrimary, true);
    AddOutline(title_, Color{0.18f, 0.07f, 0.02f, 0.9f}, 3.0f);
    caption_ = Label(&root, "ReelCaption", "", {0.5f, 1.0f}, {0.0f, -220.0f}, {520.0f, 60.0f}, 34, Colors::White, true);
    AddOutline(caption_, Color{0.0f, 0.0f, 0.0f, 0.7f}, 2.0f);
    GameObject* play = Rect(&root, "ReelPlay", {0.5f, 0.0f}, {0.0f, 70.0f}, {320.0f, 86.0f});
    play_ = AddImage(play, kGood);
    play_->raycastTarget = false;
    play->AddComponent<RoundedCorners>()->radius = 43.0f;
    playText_ = Label(play, "ReelPlayText", "Play free", {0.5f, 0.5f}, {0.0f, 0.0f}, {320.0f, 86.0f}, 38, Colors::White, true);
  }

  // Each frame is worked out from the time alone, with nothing carried over from the last call, so
  // skipped or repeated frames do no harm. Beats are fractions of the video (u), while the
  // repeated motions inside them run in seconds (t).
  void Animate(double time, double length) override {
    // The floor of one second keeps a zero length from dividing by zero below.
    const float L = static_cast<float>(std::max(length, 1.0));
    const float t = static_cast<float>(time);
    const float u = t / L;  // 0..1 through the video
    const float beat = std::fmod(t, 1.0f);

    // Beat 1 (0 - 0.3): notes fly from the stack into the hand, one a beat.
    const float grab = Window(u, 0.0f, 0.32f, 0.04f);
    // The flight takes 0.6 s of each second. The note then fades out by 0.8 s, so its jump back to
    // the stack at the next second is not seen.
    const float fly = Smooth(beat / 0.6f);
    // Halfway (fly = 0.5) the note is at (-15, -95), the top part of its arc; it lands at (90,
    // -230), near the hand.
    RectOf(&flying_->gameObject())->anchoredPosition = {-120.0f + 210.0f * fly, -200.0f + 120.0f * std::sin(fly * 3.14159f) - 30.0f * fly};
    Fade(flying_, grab * (1.0f - Smooth((beat - 0.6f) / 0.2f)));
    // One note leaves per second and two stay for good: 8 at the start, 5 at 3.5 s, 2 from 6 s on.
    const int notesLeft = kStack - std::min(kStack - 2, static_cast<int>(t));
    for (int i = 0; i < kStack; ++i) Fade(stack_[i], i < notesLeft ? 1.0f : 0.0f);

    // Beat 2 (0.3 - 0.55): the knife winds up and comes down; the hand snaps back.
    const float knifeOn = Window(u, 0.28f, 0.58f, 0.03f);
    // A strike repeats every 1.5 s: the fall starts at 0.825 s and ends at about 1 s, with the
    // blade going from 100 down to -200.
    const float swing = std::fmod(t, 1.5f) / 1.5f;
    const float drop = swing < 0.55f ? 0.0f : Smooth((swing - 0.55f) / 0.12f);
    RectOf(&knife_->gameObject())->anchoredPosition = {40.0f, 120.0f - 20.0f * Smooth(swing / 0.55f) - 300.0f * drop};
    Fade(knife_, knifeOn);
    // The hand is fully back at swing 0.55, just when the blade starts to fall, and returns only
    // from 0.85, after the blade has landed at 0.67. The knifeOn factor keeps the hand still
    // outside this beat.
    const float pull = knifeOn * Smooth((swing - 0.45f) / 0.1f) * (1.0f - Smooth((swing - 0.85f) / 0.15f));
    RectOf(&hand_->gameObject())->anchoredPosition = {110.0f + 90.0f * pull, -240.0f - 60.0f * pull};

    // Beat 3 (0.55 - 0.8): a boss slides in.
    const float bossOn = Window(u, 0.55f, 0.82f, 0.05f);
    RectOf(&boss_->gameObject())->anchoredPosition = {600.0f - 600.0f * Smooth((u - 0.55f) / 0.08f), 20.0f + 12.0f * std::sin(t * 4.0f)};
    Fade(boss_, bossOn);

    // Beat 4 (0.8 - 1): the title card pulses with the call to play.
    const float end = Smooth((u - 0.8f) / 0.05f);
    // Scaling the swing by end keeps the button at exactly its normal size until the title card
    // comes in.
    const float pulse = 1.0f + 0.06f * end * std::sin(t * 6.0f);
    title_->gameObject().transform.localScale = glm::vec3(1.0f + 0.08f * end, 1.0f + 0.08f * end, 1.0f);
    RectOf(&title_->gameObject())->anchoredPosition = {0.0f, -110.0f - 230.0f * end};
    play_->gameObject().transform.localScale = glm::vec3(pulse, pulse, 1.0f);
    Fade(glow_, 0.4f + 0.6f * end);
    Fade(hand_, 1.0f - 0.7f * end);

    static const std::array<const char*, 4> captions = {"Grab the cash...", "...let go before the knife!",
                                                          "Six bosses. Thirty levels.", "How quick are your hands?"};
    // The captions switch at fixed points while the pictures crossfade around them: at u = 0.3 the
    // flying note's window is half closed and the knife's about three quarters open.
    caption_->text = captions[std::min<std::size_t>(3, static_cast<std::size_t>(u < 0.3f ? 0 : u < 0.55f ? 1 : u < 0.8f ? 2 : 3))];
  }

 private:
  static constexpr int kStack = 8;
  std::array<UIImage*, kStack> stack_{};
  // Borrowed from the objects under root, so Animate must not be called once that tree is gone.
  UIImage *flying_ = nullptr, *hand_ = nullptr, *knife_ = nullptr, *boss_ = nullptr, *glow_ = nullptr,
          *play_ = nullptr;
  Text *title_ = nullptr, *caption_ = nullptr, *playText_ = nullptr;
};

// The full-screen card between games.
class Card final : public ads::AdCreative {
 public:
  void Build(GameObject& root) override {
    const Art& art = TheArt();
    AddImage(&root, Color{0.10f, 0.12f, 0.20f, 1.0f});
    Picture(&root, "CardGlow", art.glow, {0.0f, 40.0f}, {560.0f, 560.0f});
    Picture(&root, "CardBoss", art.boss, {0.0f, 200.0f}, {440.0f, 262.0f});
    for (int i = 0; i < 5; ++i) Picture(&root, "CardNote" + std::to_string(i), art.note, {-110.0f, -120.0f + 7.0f * i}, {150.0f, 75.0f});
    Picture(&root, "CardHand", art.hand, {100.0f, -110.0f}, {240.0f, 240.0f});
    Text* title = Label(&root, "CardTitle", "QUICK HANDS", {0.5f, 1.0f}, {0.0f, -80.0f}, {520.0f, 100.0f}, 70, kPrimary, true);
    AddOutline(title, Color{0.18f, 0.07f, 0.02f, 0.9f}, 3.0f);
    Label(&root, "CardSub", "Boss levels are waiting", {0.5f, 0.0f}, {0.0f, 200.0f}, {520.0f, 50.0f}, 32, Colors::White, true);
    GameObject* play = Rect(&root, "CardPlay", {0.5f, 0.0f}, {0.0f, 96.0f}, {320.0f, 86.0f});
    AddImage(play, kGood)->raycastTarget = false;
    play->AddComponent<RoundedCorners>()->radius = 43.0f;
    Label(play, "CardPlayText", "Play now", {0.5f, 0.5f}, {0.0f, 0.0f}, {320.0f, 86.0f}, 38, Colors::White, true);
    play_ = play;
  }
  // The length is ignored; the button swells by 5 percent either way about every 1.26 s, however
  // long the card stays up.
  void Animate(double time, double) override {
    const float s = 1.0f + 0.05f * std::sin(static_cast<float>(time) * 5.0f);
    play_->transform.localScale = glm::vec3(s, s, 1.0f);
  }

 private:
  GameObject* play_ = nullptr;
};

// The banner strip: a hand, the name, a line and a play button.
class Strip final : public ads::AdCreative {
 public:
  void Build(GameObject& root) override {
    const Art& art = TheArt();
    AddImage(&root, Color{0.13f, 0.10f, 0.16f, 1.0f});
    GameObject* icon = Rect(&root, "StripHand", {0.0f, 0.5f}, {62.0f, 0.0f}, {76.0f, 76.0f});
    AddImage(icon, Colors::White, art.hand)->raycastTarget = false;
    // With the pivot on the left edge, offsets count from there: the hand covers 62 to 138 and the
    // text starts at 146, leaving a gap of 8.
    icon->GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};
    Text* name = Label(&root, "StripTitle", "QUICK HANDS", {0.0f, 0.5f}, {146.0f, 14.0f}, {260.0f, 40.0f}, 28, kPrimary, true);
    name->alignment = TextAnchor::MiddleLeft;
    RectOf(&name->gameObject())->pivot = {0.0f, 0.5f};
    Text* line = Label(&root, "StripLine", "Grab the cash, dodge the knife", {0.0f, 0.5f}, {146.0f, -18.0f}, {260.0f, 30.0f},
                       19, Color{0.92f, 0.88f, 0.95f, 1.0f});
    line->alignment = TextAnchor::MiddleLeft;
    RectOf(&line->gameObject())->pivot = {0.0f, 0.5f};
    GameObject* play = Rect(&root, "StripPlay", {1.0f, 0.5f}, {-16.0f, 0.0f}, {112.0f, 52.0f});
    // Pivoted on its right edge, the button stays 16 from the strip's right end at any strip
    // width.
    play->GetComponent<RectTransform>()->pivot = {1.0f, 0.5f};
    AddImage(play, kGood)->raycastTarget = false;
    play->AddComponent<RoundedCorners>()->radius = 26.0f;
    Label(play, "StripPlayText", "PLAY", {0.5f, 0.5f}, {0.0f, 0.0f}, {112.0f, 52.0f}, 26, Colors::White, true);
  }
};

}  // namespace

// Each call of the factory makes a new creative, since Reel and Card keep pointers into the one
// tree they were built in.
void RegisterHouseAdCreatives() {
  ads::HouseAds::SetCreatives([](ads::AdFormat format) -> std::unique_ptr<ads::AdCreative> {
    switch (format) {
      case ads::AdFormat::Rewarded: return std::make_unique<Reel>();
      case ads::AdFormat::Interstitial: return std::make_unique<Card>();
      case ads::AdFormat::Banner: return std::make_unique<Strip>();
    }
    // Reached only by a format value outside the three cases; the caller then gets no creative.
    return nullptr;
  });
}

}  // namespace qh::content
