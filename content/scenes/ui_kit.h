#pragma once
// Small builders for the game's interface: rounded cards, pills, labels and buttons in
// one look (large round type, one clear primary button per panel). Rectangles are given
// as anchor/pivot point, offset (pixels, y up as RectTransform has it) and size.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/game_object.h"
#include "engine/image/texture.h"
#include "engine/render/ui_style.h"
#include "engine/ui/text.h"

namespace qh {
class Behaviour;
class Button;
class InputField;
class RectTransform;
class UIImage;
}  // namespace qh

namespace qh::content::ui {

// The palette.
inline constexpr Color kInk{0.12f, 0.11f, 0.16f, 1.0f};
inline constexpr Color kPaper{1.0f, 0.98f, 0.94f, 1.0f};
inline constexpr Color kPrimary{1.0f, 0.55f, 0.13f, 1.0f};    // warm orange
inline constexpr Color kSecondary{0.33f, 0.36f, 0.45f, 1.0f};  // slate
inline constexpr Color kGold{0.93f, 0.62f, 0.04f, 1.0f};  // deep amber: reads on the light cards
inline constexpr Color kDanger{0.85f, 0.14f, 0.16f, 1.0f};
inline constexpr Color kGood{0.20f, 0.68f, 0.35f, 1.0f};
inline constexpr Color kBackdrop{0.05f, 0.04f, 0.08f, 0.62f};

// The colours a play scene's interface is drawn in: the adult one warm and dark over the
// wood, the child one brighter (the same layout, candy colours, lighter dimming).
struct Look {
  Color primary;     // the one clear button of a card, card titles
  Color secondary;   // second buttons, notes
  Color backdrop;    // behind a card
  Color celebrate;   // behind the cleared-game card, light so the confetti reads
  Color pill;        // the money pill
  Color tipPill;
  Color shade;       // top of the screen, behind the score (alpha at the very top)
  Color bossBanner;
  Color title;       // level title (the level table may colour it further)
  Color outline;     // around the score, the title and the HUD numbers
};
const Look& LookFor(bool childMode);

// Shared sprites, made once per size (drawn at the size they are shown, so corners stay
// round): a coin, a selection frame.
std::shared_ptr<Sprite> CoinSprite();
std::shared_ptr<Sprite> FrameSprite(int width, int height);

// An object under parent with a RectTransform placed at an anchor point.
GameObject* Rect(GameObject* parent, std::string name, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size);
// The same, filling the parent.
GameObject* Fill(GameObject* parent, std::string name);
// Lays go out on the whole screen, under a phone's notch and bars, where the interface
// keeps to the safe area; returns go.
GameObject* Bleed(GameObject* go);
// Lays go out on the design screen as the camera draws it, for what sits on the camera's
// picture; returns go.
GameObject* OnCameraPicture(GameObject* go);

UIImage* AddImage(GameObject* go, Color color, std::shared_ptr<Sprite> sprite = nullptr);
// A rectangle of one colour whose corners the painter rounds (radius in reference pixels):
// no picture to draw, upload or keep.
UIImage* AddRounded(GameObject* go, Color color, float radius);
Text* AddText(GameObject* go, std::string text, int size, Color color, TextAnchor alignment = TextAnchor::MiddleCenter,
              bool bold = false);
Text* Label(GameObject* parent, std::string name, std::string text, glm::vec2 anchor, glm::vec2 offset,
            glm::vec2 size, int fontSize, Color color, bool bold = false);

// A soft border around a label, so it reads over any desk.
UIOutline* AddOutline(Text* text, Color color, float width = 2.0f);

// A rounded button with a centred caption, calling target's method when pressed.
Button* MakeButton(GameObject* parent, std::string name, std::string caption, glm::vec2 anchor, glm::vec2 offset,
                   glm::vec2 size, Color color, Behaviour* target, std::string method, int fontSize = 30);
// A one-line name field with a placeholder.
InputField* MakeInputField(GameObject* parent, std::string name, std::string placeholder, glm::vec2 anchor,
                           glm::vec2 offset, glm::vec2 size);

// A full-screen dimmed panel (catching presses behind it, under the bars too) holding a centred card of the
// given size; returns the card. The panel is the card's parent. The card's corners are
// drawn by the renderer, so its height may change and they stay round.
GameObject* ModalCard(GameObject* parent, std::string panelName, glm::vec2 cardSize, float cardOffsetY = 0.0f,
                      Color backdrop = kBackdrop);

}  // namespace qh::content::ui
