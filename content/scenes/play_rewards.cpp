// The progress bar sits under the level title; the streak counter to the left of the
// stack, on the side away from the knife; the cleared banner between stack and hand.
#include "content/scenes/play_rewards.h"

#include "content/scenes/ui_kit.h"
#include "content/sound_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/render/ui_style.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/level_cleared_moment.h"
#include "game/level_progress_bar.h"
#include "game/streak_counter.h"

namespace qh::content {
namespace {

using namespace ui;

// Makes a rounded track with a filled image inside it, then hands that fill to LevelProgressBar.
// The object must stay a direct child of the canvas and keep its name, because
// BuildTitleBesideStack finds it by "LevelProgress" to move it along with the title.
void BuildProgressBar(GameObject* canvas, const Look& look, bool childMode) {
  GameObject* bar = Rect(canvas, "LevelProgress", {0.5f, 1.0f}, {0.0f, -134.0f}, {240.0f, 10.0f});
  UIImage* track = AddImage(bar, Color{look.outline.r, look.outline.g, look.outline.b, 0.55f});
  track->raycastTarget = false;
  bar->AddComponent<RoundedCorners>()->radius = 5.0f;
  GameObject* fillGo = Fill(bar, "LevelProgressFill");
  // An inset of 2 on each side turns the 240 by 10 track into a 236 by 6 fill. Each corner radius
  // is half its bar's height, 5 and 3, so change height, inset and radii together.
  fillGo->GetComponent<RectTransform>()->SetOffsetMin({2.0f, 2.0f});
  fillGo->GetComponent<RectTransform>()->SetOffsetMax({-2.0f, -2.0f});
  UIImage* fill = AddImage(fillGo, childMode ? Color{1.0f, 0.85f, 0.3f, 1.0f} : Color{0.45f, 0.85f, 0.4f, 1.0f});
  fill->raycastTarget = false;
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->fillAmount = 0.0f;
  fillGo->AddComponent<RoundedCorners>()->radius = 3.0f;
  bar->AddComponent<LevelProgressBar>()->fill = fill;
}

// Builds two labels in one box and hands both to StreakCounter. They start with zero alpha, so the
// counter is unseen until something raises it.
void BuildStreakCounter(GameObject* canvas, const Look& look) {
  // Beside the reward labels' column, which the interface put over the stack.
  glm::vec2 stack{270.0f, -200.0f};
  // The position is read once, so RewardDisplay must already be placed when this runs. Without it
  // the fallback stands and the box lands at 270 - 200 = 70 across and -200 + 45 = -155 down.
  for (const auto& child : canvas->children())
    if (child->name == "RewardDisplay") stack = child->GetComponent<RectTransform>()->anchoredPosition;
  // Anchored top left like RewardDisplay, so its coordinates carry over unchanged.
  GameObject* box = OnCameraPicture(
      Rect(canvas, "StreakCounter", {0.0f, 1.0f}, {stack.x - 200.0f, stack.y + 45.0f}, {120.0f, 100.0f}));
  GameObject* countGo = Rect(box, "StreakCount", {0.5f, 0.5f}, {0.0f, 10.0f}, {120.0f, 60.0f});
  Text* count = AddText(countGo, "x0", 46, Colors::White, TextAnchor::MiddleCenter, true);
  count->raycastTarget = false;
  count->color.a = 0.0f;
  AddOutline(count, look.outline, 2.5f);
  Text* caption = Label(box, "StreakCaption", "streak", {0.5f, 0.0f}, {0.0f, 4.0f}, {120.0f, 26.0f}, 20,
                        Color{1.0f, 0.95f, 0.85f, 0.0f}, true);
  caption->raycastTarget = false;
  AddOutline(caption, look.outline, 1.5f);
  auto* counter = box->AddComponent<StreakCounter>();
  counter->count = count;
  counter->caption = caption;
}

void BuildClearedMoment(GameObject* canvas, const Look& look) {
  GameObject* banner = Rect(canvas, "LevelClearedUI", {0.5f, 0.5f}, {0.0f, 150.0f}, {400.0f, 124.0f});
  AddRounded(banner, look.tipPill, 40.0f)->raycastTarget = false;
  Text* title = Label(banner, "LevelClearedTitle", "Level cleared!", {0.5f, 1.0f}, {0.0f, -10.0f}, {400.0f, 64.0f},
                      48, Color{1.0f, 0.86f, 0.25f, 1.0f}, true);
  title->raycastTarget = false;
  AddOutline(title, look.outline, 2.5f);
  // Starts 124 - 14 - 36 = 74 below the banner's top, just where the title's box ends (10 + 64).
  Text* next = Label(banner, "LevelClearedNext", "", {0.5f, 0.0f}, {0.0f, 14.0f}, {380.0f, 36.0f}, 26,
                     Colors::White, true);
  next->raycastTarget = false;
  next->richText = true;
  // The watcher gets its own object, which stays active while the banner is hidden.
  GameObject* watch = Rect(canvas, "LevelClearedMoment", {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f});
  watch->AddComponent<AudioSource>();
  auto* moment = watch->AddComponent<LevelClearedMoment>();
  moment->banner = banner;
  moment->next = next;
  moment->sound = SoundClip(gen::Sound::LevelCleared);
  banner->SetActive(false);
}

}  // namespace

// Call after RewardDisplay is placed and before BuildTitleBesideStack, which looks for the bar.
void BuildRewardHud(GameObject* canvas, bool childMode) {
  const Look& look = LookFor(childMode);
  BuildProgressBar(canvas, look, childMode);
  BuildStreakCounter(canvas, look);
  BuildClearedMoment(canvas, look);
}

}  // namespace qh::content
