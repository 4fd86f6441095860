// Input through the window: mouse and touches through the letterbox, keys once per
// press, typed text to the focused field.
#include <SDL.h>

#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/render_fixture.h"

namespace qh::test {
namespace {

// Only queues the event; the window sees it in the next Frame(). Motion is sent with the left
// button held, so it stands for a drag.
void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window, not pixels, unlike the mouse. All fingers
// share one touch id, so only the finger id tells them apart.
void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 77;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1.0f;
  SDL_PushEvent(&e);
}

TEST_F(RenderTest, LeftMouseButtonIsFingerZeroInReferencePixels) {
  // A wide window puts bars left and right; the finger sees only the game.
  window_->Resize(1080, 960);
  // The game is 540 wide here, so each bar is (1080 - 540) / 2 = 270 pixels, and window x 370 is
  // 100 in the game.
  PushMouse(SDL_MOUSEBUTTONDOWN, 270 + 100, 200);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_NEAR(t.position.x, 100.0f, 0.5f);
  EXPECT_NEAR(t.position.y, 200.0f, 0.5f);

  struct Step {
    int dx;
    TouchPhase phase;
  };
  // A trembling finger (under 2 pixels a frame) is stationary.
  for (const Step& s : {Step{1, TouchPhase::Stationary}, Step{6, TouchPhase::Moved}}) {
    const int x = 270 + 100 + s.dx;
    PushMouse(SDL_MOUSEMOTION, x, 200);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, s.phase) << s.dx;
    // Goes back to the starting point, so that each step is measured from there: 1 pixel, then 6.
    PushMouse(SDL_MOUSEMOTION, 270 + 100, 200);
    Frame();
  }
  PushMouse(SDL_MOUSEBUTTONUP, 270 + 100, 200);
  Frame();
  // The end is visible for one frame as a touch of its own; the frame after has none.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(RenderTest, TouchesTakeTheLowestFreeFingerNumber) {
  PushFinger(SDL_FINGERDOWN, 1001, 0.5f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 1002, 0.25f, 0.5f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // Half of 540 is 270, and a quarter of 960 is 240.
  EXPECT_NEAR(Input::GetTouch(0).position.x, 270.0f, 0.5f);
  EXPECT_NEAR(Input::GetTouch(0).position.y, 240.0f, 0.5f);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

  PushFinger(SDL_FINGERUP, 1001, 0.5f, 0.25f);
  Frame();
  // The first frame still lists the ended touch; only the second drops it and leaves one.
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  PushFinger(SDL_FINGERDOWN, 1003, 0.75f, 0.75f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // The index follows the order of going down, not the number: the newest touch is second in the
  // list yet carries number 0.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0) << "finger 0 was free again";
}

// No key-up is ever sent, and the repeat field stays 0, so each call counts as a fresh press.
void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

TEST_F(RenderTest, LosingFocusCancelsTheMouseAndEveryTouch) {
  PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  PushFinger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  PushFinger(SDL_FINGERUP, 1001, 0.5f, 0.5f);  // the end the window system sends later
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  Frame();
  // The late finger-up must not bring the cancelled touch back as an ended one.
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(RenderTest, SdlKeysReachTheGameByTheirNames) {
  const std::pair<SDL_Keycode, KeyCode> keys[] = {
      {SDLK_KP_ENTER, KeyCode::Return}, {SDLK_AC_BACK, KeyCode::Escape}, {SDLK_LEFT, KeyCode::Left},
      {SDLK_7, KeyCode::Alpha7},        {SDLK_q, KeyCode::Q}};
  for (const auto& [sdl, key] : keys) {
    PushKey(sdl);
    // One frame for each key, because GetKeyDown holds only for the frame of the press.
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(key)) << SDL_GetKeyName(sdl);
  }
}

TEST_F(RenderTest, KeysArriveOncePerPress) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&e);
  // SDL_PushEvent copies the event, so changing it now leaves the queued first press as it was.
  e.key.repeat = 1;  // held: the game sees one press
  SDL_PushEvent(&e);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}


// The text goes into a fixed array inside the event; SDL_strlcpy cuts what does not fit and always
// ends it with a zero.
void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  SDL_PushEvent(&e);
}

TEST_F(RenderTest, TypingGoesToTheFocusedFieldAndNotToTheGame) {
  GameObject* canvas = CreateGameObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>();
  GameObject* o = CreateGameObject("NameInputField", &canvas->transform);
  o->AddComponent<RectTransform>();
  auto* field = o->AddComponent<InputField>();
  field->textComponent = o->AddComponent<Text>();

  // Unfocused, a typed letter is just a key.
  PushKey(SDLK_a);
  // SDL sends a key and a text event for a typed letter. Without focus the text is dropped and the
  // key goes to the game.
  PushText("a");
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  EXPECT_EQ(field->text, "");

  field->ActivateInputField();
  Frame();  // text input starts with this frame's drawing
  PushText("Li ");
  PushText("小明");
  PushKey(SDLK_SPACE);  // SDL also reports the key of a typed space: the game must not jump
  PushKey(SDLK_BACKSPACE);
  Frame();
  // Events are taken in the order pushed, so Backspace comes after both texts. It removes the
  // whole last character, three bytes in UTF-8, and not a single byte.
  EXPECT_EQ(field->text, "Li 小");
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  PushKey(SDLK_RETURN);
  Frame();
  EXPECT_FALSE(field->isFocused()) << "Return submits";
  // The checks above are EXPECTs, which carry on after a failure, so this reset is reached even
  // then.
  UISystem::Reset();
}

}  // namespace
}  // namespace qh::test
