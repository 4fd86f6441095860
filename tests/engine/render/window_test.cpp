// The window platform's own duties: input through the letterbox, screenshots of what was
// shown, and the frame clock.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/render_fixture.h"

namespace qh::test {
namespace {

// SDL_Event is a union, so only the member that belongs to the type is filled in. The event waits
// in SDL's queue until the next Frame.
void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    // The motion reports the left button as held, which makes it a drag and not a hover.
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  SDL_PushEvent(&e);
}

// SDL gives finger positions as fractions of the window, so 0.5 across a window 540 wide is x =
// 270.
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
  // The bars are (1080 - 540) / 2 = 270 wide, so window x = 370 is reference x = 100. The height
  // is unchanged and y stays 200.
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
    // Going back to the start lets each step measure its own distance. Without it the second move
    // would be 5 pixels, not 6.
    PushMouse(SDL_MOUSEMOTION, 270 + 100, 200);
    Frame();
  }
  PushMouse(SDL_MOUSEBUTTONUP, 270 + 100, 200);
  Frame();
  // A lifted finger is still listed for one frame, so the game can see the Ended phase, and is
  // gone on the frame after.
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
  // The fractions (0.5, 0.25) of a window of 540 by 960 give (270, 240).
  EXPECT_NEAR(Input::GetTouch(0).position.x, 270.0f, 0.5f);
  EXPECT_NEAR(Input::GetTouch(0).position.y, 240.0f, 0.5f);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);

  PushFinger(SDL_FINGERUP, 1001, 0.5f, 0.25f);
  Frame();
  // The first frame reports the lifted finger as ended and the second drops it, which frees its
  // number.
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  PushFinger(SDL_FINGERDOWN, 1003, 0.75f, 0.75f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // The new touch is second in the list but has number 0: a place in the list is not a finger
  // number.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0) << "finger 0 was free again";
}

TEST_F(RenderTest, KeysArriveOncePerPress) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  // SDL copies the event into its queue, so the same variable can be changed and pushed again as
  // the repeat.
  SDL_PushEvent(&e);
  e.key.repeat = 1;  // held: the game sees one press
  SDL_PushEvent(&e);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}

void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// The text has to fit the event's fixed buffer. SDL_strlcpy cuts longer text and still ends it
// with a zero byte.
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
  // A typed letter arrives from SDL as a key press and as text. Both are sent here, and without
  // focus only the key has an effect.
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
  // Backspace takes away the whole last character, which is three bytes in UTF-8, and leaves the
  // rest valid.
  EXPECT_EQ(field->text, "Li 小");
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  PushKey(SDLK_RETURN);
  Frame();
  EXPECT_FALSE(field->isFocused()) << "Return submits";
  // This fixture does not reset the interface the way UiCanvasTest does, so the test clears that
  // shared state itself.
  UISystem::Reset();
}

TEST_F(RenderTest, ScreenshotIsTheFrameThePlayerWasShown) {
  AddCamera({0.2f, 0.4f, 0.6f, 1.0f});
  AddPanel("Panel", {0, 0, 0}, 1.0f, {1, 1, 0, 1});
  // RunFrame presents (swaps) before the harness asks for the picture.
  const Image shown = Frame();
  // The process number in the name keeps test runs going on at the same time from writing the same
  // file.
  const auto file = std::filesystem::temp_directory_path() / ("qh_shot_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(platform_->SaveScreenshot(file, &error)) << error;
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  ASSERT_TRUE(loaded) << IMG_GetError();
  // On a little-endian machine this format lies in memory as R, G, B, A, the byte order of Image,
  // so channels can be compared by index.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->w, shown.width);
  EXPECT_EQ(rgba->h, shown.height);
  int differing = 0;
  for (int y = 0; y < rgba->h; y += 7) {
    // Rows are found by pitch and not by width * 4, because a surface may pad its rows.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; x += 7)
      for (int c = 0; c < 3; ++c) differing += row[x * 4 + c] != shown.at(x, y)[c];
  }
  SDL_FreeSurface(rgba);
  std::filesystem::remove(file);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(PixelAt(shown, 270, 480).r, 240);
  // The corner shows the camera's background, whose red is 0.2 * 255 = 51, while the yellow panel
  // in the middle has full red.
  EXPECT_LT(PixelAt(shown, 10, 10).r, 80);

  EXPECT_FALSE(platform_->SaveScreenshot("/nonexistent-dir/shot.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST(WindowClock, LongFrameIsClampedAndFirstFrameIsOneSixtieth) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display (DISPLAY is not set)";
  WindowConfig c;
  c.hidden = true;
  c.audio = false;
  std::string error;
  auto p = CreateWindowPlatform(c, &error);
  ASSERT_TRUE(p) << error;
  // The first call has no earlier frame to measure from, so it gives a nominal sixtieth.
  EXPECT_NEAR(p->FrameDelta(), 1.0 / 60.0, 1e-9);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  // A pause of 250 ms is reported as 0.1 s, so one long frame cannot make the game jump.
  EXPECT_DOUBLE_EQ(p->FrameDelta(), 0.1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double dt = p->FrameDelta();
  EXPECT_GE(dt, 0.019);
  // The time cut from the long frame is not carried over: 0.15 s left over plus these 20 ms would
  // reach the limit again.
  EXPECT_LT(dt, 0.1);
  EXPECT_FALSE(p->Deterministic());
}

TEST(WindowPlatformOpen, NoDisplayGivesAnErrorNotACrash) {
  // Point SDL at a display that does not exist.
  const char* old = std::getenv("DISPLAY");
  // The value is copied because setenv may change the storage that getenv points to.
  const std::string saved = old ? old : "";
  setenv("DISPLAY", ":199", 1);
  std::string error;
  auto p = CreateWindowPlatform(WindowConfig{}, &error);
  if (saved.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", saved.c_str(), 1);
  // DISPLAY is already restored here, so the tests that follow find their display again.
  EXPECT_FALSE(p);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qh::test
