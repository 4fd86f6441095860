/*
 * Sets up a CutBeat with its own sound source and, given a canvas, a tinted rim image stretched
 * over it. The sound is wired before the canvas is checked, so without one the beat keeps its
 * slash and `flash` stays unset. The image starts inactive and at zero alpha.
 */
#include "content/scenes/play_cut_beat.h"

#include <algorithm>

#include "content/gen/canvas.h"
#include "content/scenes/ui_kit.h"
#include "content/sound_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/image/texture.h"
#include "engine/ui/image.h"
#include "game/cut_beat.h"

namespace qh::content {
namespace {

// White at the edges, clear in the middle: tinted, it rims the screen without hiding play.
std::shared_ptr<Sprite> EdgeFlashSprite() {
  // Built once and shared by both modes, as the colour comes from the image's tint.
  static const std::shared_ptr<Sprite> sprite = SpriteOf("UI/EdgeFlash", [](float) {
    constexpr int kSize = 64;
    gen::Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float u = std::abs((x + 0.5f) / kSize * 2.0f - 1.0f), v = std::abs((y + 0.5f) / kSize * 2.0f - 1.0f);
        // The larger distance gives a square frame. At 0.81 from the centre `edge` is 0.5, squared
        // to an alpha of 0.25; below 0.62 it is clear.
        const float edge = std::clamp((std::max(u, v) - 0.62f) / 0.38f, 0.0f, 1.0f);
        c.At(x, y) = glm::vec4(1.0f, 1.0f, 1.0f, edge * edge);
      }
    return c.ToImage();
  });
  return sprite;
}

}  // namespace

void BuildCutBeat(Scene& scene, GameObject* canvas, bool childMode) {
  GameObject* go = scene.CreateRoot("CutBeat");
  auto* beat = go->AddComponent<CutBeat>();
  beat->childMode = childMode;
  auto* slash = go->AddComponent<AudioSource>();
  slash->clip = SoundClip(gen::Sound::CutSlash);
  beat->slash = slash;
  if (!canvas) return;
  // Children see a warm gold rim rather than red.
  const Color tint = childMode ? Color{1.0f, 0.78f, 0.3f, 0.0f} : Color{0.85f, 0.05f, 0.05f, 0.0f};
  UIImage* flash = ui::AddImage(ui::Bleed(ui::Fill(canvas, "CutFlash")), tint, EdgeFlashSprite());
  flash->raycastTarget = false;
  flash->gameObject().SetActive(false);
  beat->flash = flash;
}

}  // namespace qh::content
