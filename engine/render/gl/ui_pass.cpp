/*
 * Turns the canvases' draw lists, then the immediate-mode labels, into quads and text draws for
 * one frame. Draw is the entry: it stores the viewport that the text and caret code reads, opens
 * the painter, and sets alpha and clip before passing an item to the image or text path.
 * Rectangles stay in reference pixels while text is laid out in screen pixels, so lengths crossing
 * over are multiplied or divided by the viewport's scale. Init sets up the painter and has to come
 * before Draw.
 */
#include "engine/render/gl/ui_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/ui_style.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace qh::gl {
namespace {

// A canvas laid out at another reference size still fills the screen.
UIRect ToScreen(const UIRect& r, glm::vec2 k) { return {r.x * k.x, r.y * k.y, r.width * k.x, r.height * k.y}; }

// Steps over a lead byte, then its continuation bytes (10xxxxxx). For the bytes C3 A9 31, one code
// point gives offset 2; a count past the end gives the size, 3.
size_t CodePointOffset(const std::string& s, int codePoints) {
  size_t i = 0;
  for (int n = 0; n < codePoints && i < s.size(); ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

bool UiPass::Init(TextureCache& textures, std::string* error) { return painter_.Init(textures.white(), error); }

void UiPass::DrawImage(const UIImage& image, const UIRect& rectIn, TextureCache& textures) {
  UiQuad q;
  q.rect = rectIn;
  q.color = image.drawColor();
  if (image.sprite && image.sprite->texture) {
    const Sprite& s = *image.sprite;
    q.texture = textures.Get(s.texture);
    // v = 0 is the picture's top row, so uvRect.y measures from the top.
    q.uv = {s.uvRect.x, s.uvRect.y, s.uvRect.x + s.uvRect.z, s.uvRect.y + s.uvRect.w};
    if (image.preserveAspect) {
      const float sw = s.texture->width() * s.uvRect.z, sh = s.texture->height() * s.uvRect.w;
      // An empty sprite area keeps the full rectangle, avoiding a division by zero. A 200x100
      // sprite in a 100x100 box gets k = 0.5, so it becomes 100x50, moved down 25.
      if (sw > 0 && sh > 0) {
        const float k = std::min(q.rect.width / sw, q.rect.height / sh);
        const float w = sw * k, h = sh * k;
        q.rect = {q.rect.x + (q.rect.width - w) * 0.5f, q.rect.y + (q.rect.height - h) * 0.5f, w, h};
      }
    }
  }
  // Runs after the aspect fit, so the fill cuts the fitted picture rather than the original box.
  if (image.type == ImageType::Filled) {
    const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
    switch (image.fillMethod) {
      case FillMethod::Horizontal:
        q.rect.width *= f;
        // Cutting the texture range by the same share crops the picture instead of squeezing it.
        q.uv.z = q.uv.x + (q.uv.z - q.uv.x) * f;
        break;
      case FillMethod::Vertical: {
        // Fills from the bottom up, since y grows downwards. With height 100 and f = 0.25 the top
        // moves down 75, and a 0 to 1 texture range starts at 0.75.
        const float cut = q.rect.height * (1.0f - f);
        q.rect.y += cut;
        q.rect.height -= cut;
        q.uv.y = q.uv.w + (q.uv.y - q.uv.w) * f;
        break;
      }
      case FillMethod::Radial360: q.radialFill = f; break;
    }
  }
  const GameObject& o = image.gameObject();
  if (const auto* rc = o.GetComponent<RoundedCorners>()) q.radius = rc->radius;
  if (const auto* sh = o.GetComponent<UIShadow>()) {
    UiQuad s = q;
    // Only a hard, square-cornered shadow keeps the sprite's texture.
    s.texture = q.radius > 0 || sh->softness > 0 ? 0 : q.texture;
    s.color = sh->effectColor;
    // A fading image takes its shadow along: 0.5 times 0.5 leaves 0.25.
    s.color.a *= q.color.a;
    s.feather = sh->softness;
    // A soft edge fades inside the rectangle: grow it so the shadow keeps the panel's size.
    const float grow = sh->softness * 0.5f;
    // effectDistance has y up and rectangles have y down, hence the minus: (2, -2) lands right and
    // below.
    s.rect = {q.rect.x + sh->effectDistance.x - grow, q.rect.y - sh->effectDistance.y - grow, q.rect.width + 2 * grow,
              q.rect.height + 2 * grow};
    s.radius = q.radius + grow;
    painter_.Draw(s);
  }
  if (const auto* fade = o.GetComponent<VerticalFade>()) {
    // The held part and the fading part, each one quad with its corners' colours.
    const float from = std::clamp(fade->fadeFrom, 0.0f, 1.0f);
    UiQuad held = q, fading = q;
    held.rect.height = q.rect.height * from;
    held.uv.w = q.uv.y + (q.uv.w - q.uv.y) * from;
    fading.rect.y += held.rect.height;
    fading.rect.height -= held.rect.height;
    // Starts where the held part's texture range ends, so the picture continues across the join.
    fading.uv.y = held.uv.w;
    fading.bottomColor = fade->bottomColor;
    painter_.Draw(held);
    painter_.Draw(fading);
    return;
  }
  painter_.Draw(q);
}

void UiPass::DrawText(const Text& text, const UIRect& rect) {
  const std::vector<TextRun> runs = text.Runs();
  const float scale = viewport_.scale();
  // 0 stands for no wrapping.
  const float maxWidth = text.wrap ? rect.width * scale : 0.0f;
  const GameObject& o = text.gameObject();
  const auto* ol = o.GetComponent<UIOutline>();
  // The sign is dropped and the width rounded to whole screen pixels: 1.5 at scale 2 gives 3.
  const glm::ivec2 outline = ol ? glm::ivec2(std::lround(std::abs(ol->effectDistance.x) * scale),
                                             std::lround(std::abs(ol->effectDistance.y) * scale))
                                : glm::ivec2(0);
  const TextLayout* layout = text_.Layout(runs, maxWidth, text.lineSpacing, scale, outline);
  if (!layout) return;
  // Holds pointers to the layout and to the local runs, so both must outlive its use.
  TextDraw d{layout, &runs, rect, text.alignment, {0.0f, 0.0f}, nullptr};
  if (const auto* sh = o.GetComponent<UIShadow>()) {
    TextDraw s = d;
    s.offset = {sh->effectDistance.x, -sh->effectDistance.y};
    s.colorOverride = &sh->effectColor;
    painter_.Draw(s);
  }
  if (ol) {
    TextDraw s = d;
    s.outline = true;
    s.colorOverride = &ol->effectColor;
    painter_.Draw(s);
  }
  painter_.Draw(d);
  if (InputField* f = FocusedInputField(); f && f->isActiveAndEnabled() && f->textComponent.get() == &text)
    DrawCaret(text, rect, d);
}

void UiPass::DrawCaret(const Text& text, const UIRect& rect, const TextDraw& d) {
  InputField* f = FocusedInputField();
  const float s = viewport_.scale();
  const int px = TextCache::PixelSize(text.fontSize, s);
  const bool bold = text.fontStyle == FontStyle::Bold;
  const float h = text_.FontHeight(px, bold, false) / s;
  glm::vec2 origin;
  if (!d.layout->pieces.empty() || !d.layout->lineWidths.empty()) {
    origin = painter_.LineOrigin(d, 0);
  } else {
    // With no laid-out line to ask, the place comes from the alignment, which must be numbered row
    // by row in threes: 4 gives column 1, row 1, the centre.
    const int a = static_cast<int>(text.alignment);
    origin = {rect.x + rect.width * (a % 3) * 0.5f, rect.y + (rect.height - h) * (a / 3) * 0.5f};
  }
  // The caret position counts code points, but substr needs bytes.
  const std::string prefix = f->text.substr(0, CodePointOffset(f->text, f->caretPosition()));
  const float x = origin.x + text_.Measure(prefix, px, bold, false) / s;
  // Set before the blink test, so caretRect stays steady while the caret is hidden. The width is
  // at least 2 on both scales: at scale 0.5 it is 4 reference pixels.
  caret_ = {x, origin.y, std::max(2.0f, 2.0f / s), h};
  // Blinks on game time, so a screenshot at a given time always shows the same.
  if (std::fmod(Time::timeAsDouble(), 1.0) >= 0.5) return;
  UiQuad q;
  q.rect = caret_;
  q.color = text.drawColor();
  painter_.Draw(q);
}

void UiPass::Draw(const Viewport& viewport, TextureCache& textures, FrameStats& stats) {
  viewport_ = viewport;
  // Width 0 remains unless a focused field's text is drawn this frame.
  caret_ = {};
  painter_.Begin(viewport);
  for (Canvas* canvas : UISystem::Canvases()) {
    // One width ratio serves both axes, so shapes keep their proportions: 1920 over 960 doubles
    // everything.
    const glm::vec2 k(viewport.reference.x / std::max(1.0f, canvas->referenceResolution.x));
    for (const UIDrawItem& item : UISystem::DrawList(*canvas)) {
      if (!item.visible || item.alpha <= 0.0f) continue;
      painter_.SetAlpha(item.alpha);
      const UIRect clip = ToScreen(item.clip, k);
      painter_.SetClip(item.clipped ? &clip : nullptr);
      const UIRect rect = ToScreen(item.rect, k);
      if (auto* img = dynamic_cast<const UIImage*>(item.graphic)) DrawImage(*img, rect, textures);
      else if (auto* txt = dynamic_cast<const Text*>(item.graphic)) DrawText(*txt, rect);
    }
  }
  // Keeps the last item's clip and alpha from carrying over to the labels.
  painter_.SetClip(nullptr);
  painter_.SetAlpha(1.0f);
  for (const GUILabel& label : GUI::Labels()) {
    const TextRunStyle base{label.style.textColor, label.style.fontSize, label.style.fontStyle == FontStyle::Bold, false};
    const std::vector<TextRun> runs = ParseRichText(label.text, base);
    const float scale = viewport.scale();
    const TextLayout* layout = text_.Layout(runs, label.style.wordWrap ? label.rect.width * scale : 0.0f, 1.0f, scale);
    if (layout) painter_.Draw(TextDraw{layout, &runs, label.rect, label.style.alignment, {0.0f, 0.0f}, nullptr});
  }
  painter_.End();
  text_.EndFrame();
  stats.uiQuads += painter_.quads();
  stats.drawCalls += painter_.drawCalls();
  // Assigned, not added like the two above: it is the cache's current count.
  stats.textTextures = text_.textureCount();
}

}  // namespace qh::gl
