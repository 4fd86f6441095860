/*
 * Builds interface objects by adding a child to a parent, placing its RectTransform and attaching
 * components to it. Rect and Fill make the placed object, AddImage, AddRounded and AddText give it
 * something to show, and Label, MakeButton, MakeInputField and ModalCard combine these into
 * finished controls. The returned pointers let callers adjust a control further, for example to
 * stop an image catching presses. Drawn sprites go through ToSprite, which defers the drawing, and
 * are shared between callers by function-level caches.
 */
#include "content/scenes/ui_kit.h"

#include <functional>
#include <map>

#include "content/baked_art.h"
#include "content/gen/canvas.h"
#include "content/sound_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/screen_area.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"

namespace qh::content::ui {
namespace {

// Drawn when first shown and kept in the data folder under `key`, which must name this
// drawing alone, so a later start reads it back (Baked); the GPU keeps the picture.
std::shared_ptr<Sprite> ToSprite(std::string name, std::string key, std::function<gen::Canvas()> draw) {
  // The drawing happens after this call returns, so key and draw are moved into the callback
  // rather than referenced. The callback's float is ignored: the size is fixed by the canvas that
  // draw creates.
  return SpriteOf(std::move(name), [key = std::move(key), draw = std::move(draw)](float) {
    return Baked(key, [&] { return draw().ToImage(); });
  });
}

}  // namespace

// Both looks are filled by position, in the order of Look's fields, so a field added or moved
// there needs the same change in both lists. The references returned stay valid because the looks
// are static.
const Look& LookFor(bool childMode) {
  static const Look adult{
      kPrimary,
      kSecondary,
      kBackdrop,
      Color{0.05f, 0.04f, 0.08f, 0.30f},
      Color{0.0f, 0.0f, 0.0f, 0.38f},
      Color{0.08f, 0.07f, 0.12f, 0.82f},
      Color{0.0f, 0.0f, 0.0f, 0.55f},
      Color{0.72f, 0.06f, 0.09f, 0.92f},
      Color{1.0f, 0.95f, 0.85f, 1.0f},
      Color{0.16f, 0.08f, 0.03f, 0.75f},
  };
  static const Look child{
      Color{0.98f, 0.36f, 0.58f, 1.0f},   // bubblegum
      Color{0.36f, 0.52f, 0.95f, 1.0f},   // periwinkle
      Color{0.28f, 0.16f, 0.45f, 0.45f},  // a light violet veil
      Color{0.28f, 0.16f, 0.45f, 0.18f},
      Color{0.98f, 0.36f, 0.58f, 0.92f},
      Color{0.46f, 0.26f, 0.80f, 0.90f},
      Color{0.30f, 0.12f, 0.50f, 0.30f},
      Color{0.55f, 0.26f, 0.90f, 0.94f},  // a friendly purple, not blood red
      Color{1.0f, 1.0f, 1.0f, 1.0f},
      Color{0.32f, 0.12f, 0.52f, 0.85f},
  };
  return childMode ? child : adult;
}

std::shared_ptr<Sprite> CoinSprite() {
  static std::shared_ptr<Sprite> sprite = ToSprite("UI/Coin", "ui-coin", [] {
    gen::Canvas c(64, 64);
    // The darker disk spans 3 to 63 in y and the lighter one 2 to 60, which leaves a dark crescent
    // along one edge as the coin's thickness.
    c.FillDisk({32.0f, 33.0f}, 30.0f, gen::Rgb(0xb07808));
    c.FillDisk({32.0f, 31.0f}, 29.0f, gen::Rgb(0xffc93a));
    c.FillRing({32.0f, 31.0f}, 22.0f, 3.0f, gen::Rgb(0xe8a415));
    c.FillRoundedRect({27.0f, 17.0f}, {37.0f, 45.0f}, 4.0f, gen::Rgb(0xfff1b8));
    return c;
  });
  return sprite;
}

// The cache holds weak pointers, so a frame is shared while someone uses it and freed after its
// last user. A later request for that size finds an expired entry, makes the sprite again and
// overwrites the entry.
std::shared_ptr<Sprite> FrameSprite(int width, int height) {
  static std::map<std::pair<int, int>, std::weak_ptr<Sprite>> cache;
  if (auto held = cache[{width, height}].lock()) return held;
  // The size goes into both the name and the key, so each size has its own kept picture: 120 by 80
  // gives "ui-frame-120x80".
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  auto sprite = ToSprite("UI/Frame" + size, "ui-frame-" + size, [=] {
    gen::Canvas c(width, height);
    // Filled solid first, then hollowed. At 100 by 60 the loop clears x 4 to 95 and y 4 to 55; a
    // width or height of 8 or less leaves nothing to clear, so the shape stays solid.
    c.FillRoundedRect({0.0f, 0.0f}, {float(width), float(height)}, 8.0f, glm::vec4(1.0f));
    // Cut the inside out: a ring of about 4 pixels.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (x >= 4 && y >= 4 && x < width - 4 && y < height - 4) c.At(x, y) = glm::vec4(0.0f);
    return c;
  });
  cache[{width, height}] = sprite;
  return sprite;
}

GameObject* Rect(GameObject* parent, std::string name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  GameObject* go = parent->AddChild(std::move(name));
  go->AddComponent<RectTransform>()->Place(anchor, offset, size);
  return go;
}

GameObject* Fill(GameObject* parent, std::string name) {
  GameObject* go = parent->AddChild(std::move(name));
  go->AddComponent<RectTransform>()->Stretch();
  return go;
}

GameObject* Bleed(GameObject* go) {
  go->AddComponent<ScreenArea>()->part = ScreenPart::Whole;
  return go;
}

GameObject* OnCameraPicture(GameObject* go) {
  go->AddComponent<ScreenArea>()->part = ScreenPart::Design;
  return go;
}

// Leaves raycastTarget as the component sets it. Decorative callers switch it off themselves,
// while ModalCard's backdrop relies on it to take presses.
UIImage* AddImage(GameObject* go, Color color, std::shared_ptr<Sprite> sprite) {
  auto* image = go->AddComponent<UIImage>();
  image->color = color;
  image->sprite = std::move(sprite);
  return image;
}

// A radius of half the height gives a pill, as with a 60-pixel-high object and radius 30.
UIImage* AddRounded(GameObject* go, Color color, float radius) {
  UIImage* image = AddImage(go, color);
  go->AddComponent<RoundedCorners>()->radius = radius;
  return image;
}

// Text is never a raycast target here, so a caption that fills a button leaves the press to the
// button beneath.
Text* AddText(GameObject* go, std::string text, int size, Color color, TextAnchor alignment, bool bold) {
  auto* label = go->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = size;
  label->color = color;
  label->alignment = alignment;
  label->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
  label->raycastTarget = false;
  return label;
}

Text* Label(GameObject* parent, std::string name, std::string text, glm::vec2 anchor, glm::vec2 offset,
            glm::vec2 size, int fontSize, Color color, bool bold) {
  return AddText(Rect(parent, std::move(name), anchor, offset, size), std::move(text), fontSize, color,
                 TextAnchor::MiddleCenter, bold);
}

UIOutline* AddOutline(Text* text, Color color, float width) {
  auto* outline = text->gameObject().AddComponent<UIOutline>();
  outline->effectColor = color;
  outline->effectDistance = {width, -width};
  return outline;
}

// The target may be null, in which case a press only plays the click. The method is given by name,
// so renaming it in the target class means changing the string at the call too.
Button* MakeButton(GameObject* parent, std::string name, std::string caption, glm::vec2 anchor, glm::vec2 offset,
                   glm::vec2 size, Color color, Behaviour* target, std::string method, int fontSize) {
  GameObject* go = Rect(parent, std::move(name), anchor, offset, size);
  AddRounded(go, color, size.y * 0.5f);
  auto* button = go->AddComponent<Button>();
  if (target) button->onClick.AddPersistent(target, std::move(method));
  auto* click = go->AddComponent<AudioSource>();
  click->clip = SoundClip(gen::Sound::ButtonClick);
  // Each button has its own source, though SoundClip hands them all the same clip. The listener
  // holds a Ref and tests it at press time, so an empty one means silence.
  button->onClick.AddListener([source = Ref<AudioSource>(click)] {
    if (source) source->Play();
  });
  GameObject* text = Fill(go, "Text");
  AddText(text, std::move(caption), fontSize, Colors::White, TextAnchor::MiddleCenter, true);
  return button;
}

// The placeholder and the typed text are separate children filling the same area, and the field is
// told which is which below. Neither catches presses, so those land on the field's own background.
// Input is limited to 16 characters.
InputField* MakeInputField(GameObject* parent, std::string name, std::string placeholder, glm::vec2 anchor,
                           glm::vec2 offset, glm::vec2 size) {
  GameObject* go = Rect(parent, std::move(name), anchor, offset, size);
  // A warm grey well, so the field reads as a place to type on the light cards.
  AddRounded(go, Color{0.90f, 0.87f, 0.81f, 1.0f}, 14.0f);
  auto* field = go->AddComponent<InputField>();
  GameObject* ph = Fill(go, "Placeholder");
  Text* phText = AddText(ph, std::move(placeholder), 28, Color{0.50f, 0.48f, 0.52f, 1.0f}, TextAnchor::MiddleCenter);
  GameObject* tx = Fill(go, "Text");
  Text* text = AddText(tx, "", 30, kInk, TextAnchor::MiddleCenter, true);
  field->textComponent = text;
  field->placeholder = phText;
  field->characterLimit = 16;
  return field;
}

// The panel is left active; start::MakePanel is what hides its own. The card is anchored and
// pivoted at its centre, so a positive cardOffsetY raises it and a later change of height spreads
// equally up and down.
GameObject* ModalCard(GameObject* parent, std::string panelName, glm::vec2 cardSize, float cardOffsetY,
                      Color backdrop) {
  GameObject* panel = Bleed(Fill(parent, std::move(panelName)));
  AddImage(panel, backdrop);  // dims the desk and takes the presses behind
  GameObject* card = Rect(panel, "Card", {0.5f, 0.5f}, {0.0f, cardOffsetY}, cardSize);
  AddRounded(card, kPaper, 28.0f);
  return card;
}

}  // namespace qh::content::ui
