#include "engine/platform/sdl/window_platform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <string_view>
#include <thread>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/image/png_file.h"
#include "engine/input/device_input.h"
#include "engine/input/input.h"
#include "engine/platform/frame_clock.h"
#include "engine/platform/surface.h"
#include "engine/platform/text_entry.h"
#include "engine/render/gpu.h"
#include "engine/ui/screen.h"

namespace qh {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under the leak checker: the GL driver's own leaks would be reported from an unloaded,
// unnamed module. Kept loaded to the end they carry its name, which scripts/lsan.supp
// suppresses.
void PinGlDriver() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find("_dri.so") != std::string::npos || path.find("libgallium") != std::string::npos)
      dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}
#endif

class SdlWindowPlatform final : public WindowPlatform {
 public:
  ~SdlWindowPlatform() override {
    Screen::Reset();
    Mixer::Close();
    if (context_) {
      SDL_GL_MakeCurrent(window_, context_);
      renderer_.reset();
      gpu::EndContext();
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (textInput_) SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool Open(const WindowConfig& config, std::string* error) {
    config_ = config;
    // Our own letterboxed finger comes from touch events; SDL's mouse copies of touches
    // would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // With no display SDL would fall back to drawing off screen, where nobody could play
    // or close the window: only real window systems, unless asked for by name.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
#ifdef __linux__
    if (!asked || !*asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
#endif
    bool up = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!up) {
      // A display busy with many clients (parallel test runs) can refuse once.
      SDL_Delay(200);
      up = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!up) return Fail(error, "no display to open a window on: ");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // frames not read back are drawn straight in

    int w = std::max(1, config.width), h = std::max(1, config.height);
    // A portrait window taller than the screen is shrunk to fit, keeping its shape.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h - 40) {
      const double s = static_cast<double>(usable.h - 40) / h;
      w = std::max(1, static_cast<int>(w * s));
      h = std::max(1, static_cast<int>(h * s));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) return Fail(error, "window: ");
    SDL_SetWindowMinimumSize(window_, 135, 240);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return Fail(error, "OpenGL 3.3 core context: ");
    SDL_GL_MakeCurrent(window_, context_);
    gpu::BeginContext();
#if defined(__SANITIZE_ADDRESS__)
    PinGlDriver();
#endif
    if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!config.vsync) SDL_GL_SetSwapInterval(0);

    std::string rerr;
    renderer_ = Renderer::Create(RendererOptions{config.msaaSamples}, &rerr);
    if (!renderer_) {
      if (error) *error = "renderer: " + rerr;
      return false;
    }
    Debug::Log(std::string("window: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // Text input only while a field has focus: otherwise an input method would eat keys.
    SDL_StopTextInput();
    Input::SetStationaryThreshold(2.0f);

    if (config.audio) Mixer::OpenInBackground();
    lastPresent_ = Clock::now();
    FitScreen();
    return true;
  }

  bool PollEvents() override {
    bool keepRunning = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: keepRunning = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) keepRunning = false;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) DeviceInput::CancelAll();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            DeviceInput::MouseDown(FromWindow(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID) DeviceInput::MouseMove(FromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            DeviceInput::MouseUp(FromWindow(e.button.x, e.button.y));
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: OnFinger(e.tfinger, e.type); break;
        case SDL_KEYDOWN: OnKey(e.key); break;
        case SDL_TEXTINPUT:
          if (textInput_) TextEntry::Type(e.text.text);
          break;
        default: break;
      }
    }
    FitScreen();
    return keepRunning;
  }

  double FrameDelta() override {
    if (config_.fixedStep > 0.0) return config_.fixedStep;
    return clock_.Step(std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
  }

  void Render() override {
    UpdateTextInput();
    int fw = 0, fh = 0;
    SDL_GL_GetDrawableSize(window_, &fw, &fh);
    // A hidden window (tests) may be read at any time, so it always keeps its frame.
    renderer_->DrawFrame(fw, fh, config_.hidden || keepFrame_);
    keepFrame_ = false;
  }

  void KeepFrame() override { keepFrame_ = true; }

  void Present() override {
    renderer_->BlitToWindow();
    SDL_GL_SwapWindow(window_);
    if (!shown_) {
      // Start-up benchmarks time the launch to this line.
      shown_ = true;
      Debug::Log("window: first frame shown");
    }
    if (config_.maxFps > 0.0) {
      // Where vsync is missing or faster than the cap, sleep out the rest of the frame.
      const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / config_.maxFps));
      const auto due = lastPresent_ + period;
      auto now = Clock::now();
      if (due - now > std::chrono::microseconds(500)) {
        std::this_thread::sleep_until(due);
        now = Clock::now();
      }
      // Keep the rhythm, but never try to catch up on frames already lost.
      lastPresent_ = now > due ? now : due;
    }
  }

  bool SaveScreenshot(const std::filesystem::path& file, std::string* error) override {
    Image img;
    if (!renderer_->ReadFrame(img)) {
      if (error) *error = "nothing has been drawn yet";
      return false;
    }
    return WritePng(img, file.string(), error);
  }

  bool Deterministic() const override { return false; }

  // The frame is laid out on the window's shape of now (a desktop has no insets).
  void FitScreen() {
    int fw = 0, fh = 0;
    SDL_GL_GetDrawableSize(window_, &fw, &fh);
    const Viewport v = Viewport::Fit(fw, fh);
    Screen::Set(v.reference, v.safeArea);
  }

  bool ReadFrame(Image& out) override { return renderer_->ReadFrame(out); }
  Viewport viewport() const override { return renderer_->viewport(); }
  FrameStats renderStats() const override { return renderer_->stats(); }

  void Resize(int width, int height) override {
    SDL_SetWindowSize(window_, width, height);
    // The window manager answers asynchronously; give it a moment.
    for (int i = 0; i < 50; ++i) {
      SDL_PumpEvents();
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      if (w == width && h == height) break;
      SDL_Delay(10);
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  bool Fail(std::string* error, const char* what) {
    if (error) *error = std::string(what) + SDL_GetError();
    return false;
  }

  // Window units (SDL's mouse coordinates) and the drawable behind them.
  Surface WindowSurface() const {
    int ww = 1, wh = 1, fw = 1, fh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &fw, &fh);
    return Surface{{0.0f, 0.0f}, {static_cast<float>(ww), static_cast<float>(wh)}, {fw, fh}};
  }

  glm::vec2 FromWindow(float x, float y) const { return WindowSurface().ToReference({x, y}); }

  void OnFinger(const SDL_TouchFingerEvent& t, Uint32 type) {
    // Touchpads also report fingers; only a screen's touches are touches.
    const SDL_TouchDeviceType kind = SDL_GetTouchDeviceType(t.touchId);
    if (kind == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || kind == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) return;
    const Surface surface = WindowSurface();
    const glm::vec2 p = surface.ToReference(glm::vec2(t.x, t.y) * surface.size);
    if (type == SDL_FINGERDOWN) DeviceInput::TouchDown(t.fingerId, p);
    if (type == SDL_FINGERMOTION) DeviceInput::TouchMove(t.fingerId, p);
    if (type == SDL_FINGERUP) DeviceInput::TouchUp(t.fingerId, p);
  }

  void OnKey(const SDL_KeyboardEvent& k) {
    if (textInput_) {
      // Keys edit the field while it has focus; the game does not see them.
      TextEntry::EditKey(KeyFromName(SDL_GetKeyName(k.keysym.sym)), k.repeat != 0);
      return;
    }
    DeviceInput::KeyDown(SDL_GetKeyName(k.keysym.sym), k.repeat != 0);
  }

  void UpdateTextInput() {
    const bool want = TextEntry::Wanted();
    if (want != textInput_) {
      textInput_ = want;
      if (want) SDL_StartTextInput();
      else SDL_StopTextInput();
    }
    // The input method's candidate window opens by the caret (last frame's place).
    const UIRect caret = renderer_->caretRect();
    if (textInput_ && caret.height > 0) {
      const UIRect w = WindowSurface().ToWindow(caret);
      SDL_Rect r{static_cast<int>(w.x), static_cast<int>(w.y), std::max(1, static_cast<int>(w.width)),
                 std::max(1, static_cast<int>(w.height))};
      SDL_SetTextInputRect(&r);
    }
  }

  WindowConfig config_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  FrameClock clock_;
  Clock::time_point lastPresent_;
  bool shown_ = false;
  bool keepFrame_ = false;  // the coming frame is read back after the swap
  bool textInput_ = false;
};

}  // namespace

std::unique_ptr<Platform> CreateWindowPlatform(const WindowConfig& config, std::string* error) {
  auto p = std::make_unique<SdlWindowPlatform>();
  if (!p->Open(config, error)) return nullptr;
  return p;
}

}  // namespace qh
