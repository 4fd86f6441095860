#include "engine/platform/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/mixer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/device_input.h"
#include "engine/input/input.h"
#include "engine/platform/frame_clock.h"
#include "engine/platform/surface.h"
#include "engine/platform/text_entry.h"
#include "engine/render/gl/gl.h"
#include "engine/render/gpu.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/viewport.h"

namespace qh {
namespace {

constexpr float kFingertipCssPixels = 44.0f;

// clang-format off
// The canvas's box on the page (CSS pixels) and the device pixel ratio, into out[0..4],
// and how far the phone's safe-area insets reach into the box (top, right, bottom, left,
// CSS pixels) into out[5..8]. The page pads an element of its own by
// env(safe-area-inset-*), as only style can read them.
EM_JS(void, qh_web_canvas_box, (const char* selector, const char* safe, double* out), {
  const c = document.querySelector(UTF8ToString(selector));
  const r = c ? c.getBoundingClientRect() : { left: 0, top: 0, right: 1, bottom: 1, width: 1, height: 1 };
  const at = out >> 3;
  HEAPF64[at] = r.left;
  HEAPF64[at + 1] = r.top;
  HEAPF64[at + 2] = Math.max(1, r.width);
  HEAPF64[at + 3] = Math.max(1, r.height);
  HEAPF64[at + 4] = globalThis.devicePixelRatio || 1;
  const s = document.querySelector(UTF8ToString(safe));
  const pad = s ? getComputedStyle(s) : null;
  const inset = (side) => (pad ? parseFloat(pad["padding-" + side]) || 0 : 0);
  HEAPF64[at + 5] = Math.max(0, inset("top") - r.top);
  HEAPF64[at + 6] = Math.max(0, inset("right") - (innerWidth - r.right));
  HEAPF64[at + 7] = Math.max(0, inset("bottom") - (innerHeight - r.bottom));
  HEAPF64[at + 8] = Math.max(0, inset("left") - r.left);
});

// A software renderer draws each sample itself: no multisampling there.
EM_JS(int, qh_web_software_gl, (), {
  const gl = GLctx;
  const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
  const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
  return /SwiftShader|llvmpipe|softpipe/i.test(name) ? 1 : 0;
});

// The hidden text input: text typed into it goes to qh_web_type. It keeps one space, so
// that a phone keyboard's delete key has something to delete even when it sends no key
// code; an input method's unfinished composition is left alone until it is done.
EM_JS(void, qh_web_text_input_init, (const char* id), {
  const el = document.getElementById(UTF8ToString(id));
  if (!el) return;
  const keep = " ";
  el.value = keep;
  const send = (text) => {
    const bytes = lengthBytesUTF8(text) + 1;
    const p = _malloc(bytes);
    stringToUTF8(text, p, bytes);
    _qh_web_type(p);
    _free(p);
  };
  const take = () => {
    const v = el.value;
    if (v.startsWith(keep)) {
      // The kept space is cut off first: " ab" sends "ab", and a lone space sends nothing.
      if (v.length > keep.length) send(v.substring(keep.length));
    } else {
      // The space is gone, so something was deleted: an empty value sends one backspace, and "x"
      // sends a backspace followed by "x".
      send(String.fromCharCode(8) + v);
    }
    el.value = keep;
    el.setSelectionRange(keep.length, keep.length);
  };
  el.addEventListener("input", (e) => { if (!e.isComposing) take(); });
  el.addEventListener("compositionend", take);
  el.addEventListener("keydown", (e) => {
    if (e.isComposing) return;
    if (e.key === "Enter") { send(String.fromCharCode(10)); e.preventDefault(); }
    if (e.key === "Escape") { _qh_web_escape(); e.preventDefault(); }
  });
});

// Called on each frame while a field is active, so it moves the element every time but focuses it
// only when it does not already have the focus. Blurring is likewise limited to this element,
// leaving the focus of other page elements alone.
EM_JS(void, qh_web_text_input_focus, (const char* id, int on, double x, double y, double w, double h), {
  const el = document.getElementById(UTF8ToString(id));
  if (!el) return;
  if (on) {
    // Over the caret, so that an input method's candidates open beside it.
    el.style.left = x + "px";
    el.style.top = y + "px";
    el.style.width = Math.max(1, w) + "px";
    el.style.height = Math.max(1, h) + "px";
    if (document.activeElement !== el) el.focus({ preventScroll: true });
  } else if (document.activeElement === el) {
    el.blur();
  }
});

// What qh_web_controls found, for the page to read.
EM_JS(void, qh_web_publish_controls, (const char* json), {
  Module.qhControls = JSON.parse(UTF8ToString(json));
});

// Does nothing when the page has no audio object. Both calls return promises, and the empty catch
// keeps a refusal from surfacing as an unhandled rejection.
EM_JS(void, qh_web_audio_pause, (int paused), {
  const a = Module.qhAudio;
  if (!a) return;
  if (paused) a.ctx.suspend().catch(() => {});
  else a.ctx.resume().catch(() => {});
});
// clang-format on

class BrowserPlatform;
// The platform that qh_web_type and qh_web_escape reach. It is set at the end of a successful Open
// and is null before that and after destruction.
BrowserPlatform* current = nullptr;

class BrowserPlatform final : public WebPlatform {
 public:
  ~BrowserPlatform() override {
    if (current == this) current = nullptr;
    Screen::Reset();
    emscripten_html5_remove_all_event_listeners();
    if (Mixer::isOpen()) Mixer::Close();
    if (context_ > 0) {
      emscripten_webgl_make_context_current(context_);
      renderer_.reset();
      gpu::EndContext();
      emscripten_webgl_destroy_context(context_);
    }
  }

  bool Open(const WebConfig& config, std::string* error) {
    config_ = config;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = false;  // we draw into our own frame and copy it over
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context_ = emscripten_webgl_create_context(config.canvas.c_str(), &attrs);
    if (context_ <= 0) {
      if (error) *error = "this browser gives the page no WebGL2";
      return false;
    }
    emscripten_webgl_make_context_current(context_);
    gpu::BeginContext();
    ResizeCanvas();

    std::string rerr;
    renderer_ = Renderer::Create(RendererOptions{qh_web_software_gl() ? 0 : -1}, &rerr);
    if (!renderer_) {
      if (error) *error = "renderer: " + rerr;
      return false;
    }
    Debug::Log(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    const char* canvas = config_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, false, &OnTouch);
    emscripten_set_touchmove_callback(canvas, this, false, &OnTouch);
    emscripten_set_touchend_callback(canvas, this, false, &OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, false, &OnTouch);
    emscripten_set_mousedown_callback(canvas, this, false, &OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &OnKey);
    emscripten_set_visibilitychange_callback(this, false, &OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &OnBlur);
    qh_web_text_input_init(config_.textInput.c_str());
    Input::SetStationaryThreshold(2.0f);

    if (config.audio) {
      std::string aerr;
      if (!Mixer::Open(&aerr)) Debug::LogWarning("sound: " + aerr + "; running silent");
    }
    current = this;
    return true;
  }

  // Events arrive through the callbacks; the frame starts on the canvas's size of now.
  bool PollEvents() override {
    ResizeCanvas();
    return true;
  }

  double FrameDelta() override { return clock_.Step(emscripten_get_now() / 1000.0); }

  void Render() override {
    UpdateTextInput();
    renderer_->DrawFrame(fbWidth_, fbHeight_, true);  // the canvas has no depth buffer
  }

  void Present() override { renderer_->BlitToWindow(); }  // the browser shows it when the frame returns

  // A page has no files to write; the browser itself takes pictures of it.
  bool SaveScreenshot(const std::filesystem::path&, std::string* error) override {
    if (error) *error = "in the browser, screenshots are the browser's own";
    return false;
  }

  bool Deterministic() const override { return false; }
  FrameStats renderStats() const override { return renderer_->stats(); }

  void Type(const char* text) {
    if (textInput_) TextEntry::Type(text);
  }

  // Every control a press reaches now (drawn, interactable, what a press at its centre
  // reaches), with its rectangle on the page in CSS pixels.
  void PublishControls() const {
    const auto controlOf = [](const Graphic* g) -> const Selectable* {
      for (const GameObject* o = g ? &g->gameObject() : nullptr; o; o = o->parent())
        if (const auto* s = o->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
      return nullptr;
    };
    nlohmann::json out = nlohmann::json::array();
    const Surface page = PageSurface();
    for (Canvas* canvas : UISystem::Canvases()) {
      for (const UIDrawItem& item : UISystem::DrawList(*canvas)) {
        const GameObject& o = item.graphic->gameObject();
        const Selectable* control = o.GetComponent<Selectable>();
        if (!control || !control->isActiveAndEnabled() || !control->IsInteractable() || !item.raycasts ||
            !item.graphic->raycastTarget || item.alpha <= 0.0f || controlOf(UISystem::Raycast(item.rect.center())) != control)
          continue;
        const UIRect r = page.ToWindow(item.rect);
        out.push_back({{"name", o.name}, {"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
      }
    }
    qh_web_publish_controls(out.dump().c_str());
  }

 private:
  struct Box {
    double left = 0, top = 0, width = 1, height = 1, ratio = 1;
    double insetTop = 0, insetRight = 0, insetBottom = 0, insetLeft = 0;
  };

  Box CanvasBox() const {
    double v[9];
    qh_web_canvas_box(config_.canvas.c_str(), config_.safeArea.c_str(), v);
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
  }

  // The drawing buffer follows the canvas's box at the device's pixel ratio.
  void ResizeCanvas() {
    const Box b = CanvasBox();
    const auto px = [&](double css) { return static_cast<float>(css * b.ratio); };
    const int w = std::max(1, static_cast<int>(std::lround(b.width * b.ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(b.height * b.ratio)));
    if (w != fbWidth_ || h != fbHeight_) {
      emscripten_set_canvas_element_size(config_.canvas.c_str(), w, h);
      fbWidth_ = w;
      fbHeight_ = h;
    }
    const Viewport v =
        Viewport::Fit(fbWidth_, fbHeight_, Insets{px(b.insetTop), px(b.insetRight), px(b.insetBottom), px(b.insetLeft)});
    Screen::Set(v.reference, v.safeArea);
    // A fingertip: every control takes presses over at least 44 CSS pixels each way.
    UISystem::SetMinimumTouchSize(kFingertipCssPixels * static_cast<float>(b.ratio) / v.scale());
  }

  // Page (client) coordinates and the drawing buffer behind them.
  Surface PageSurface() const {
    const Box b = CanvasBox();
    return Surface{{static_cast<float>(b.left), static_cast<float>(b.top)},
                   {static_cast<float>(b.width), static_cast<float>(b.height)},
                   {fbWidth_, fbHeight_}};
  }

  glm::vec2 FromPage(double clientX, double clientY) const {
    return PageSurface().ToReference({static_cast<float>(clientX), static_cast<float>(clientY)});
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* self = static_cast<BrowserPlatform*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const glm::vec2 p = self->FromPage(t.clientX, t.clientY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) DeviceInput::TouchDown(t.identifier, p);
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) DeviceInput::TouchMove(t.identifier, p);
      if (type == EMSCRIPTEN_EVENT_TOUCHEND) DeviceInput::TouchUp(t.identifier, p);
      if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) DeviceInput::TouchCancel(t.identifier);
    }
    // Handled: no scrolling, no zoom, no mouse events made up from the touch. A cancel
    // cannot be refused, and the browser warns of any attempt.
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<BrowserPlatform*>(user);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button == 0) DeviceInput::MouseDown(self->FromPage(e->clientX, e->clientY));
      return EM_TRUE;
    }
    if (!DeviceInput::mouseHeld()) return EM_FALSE;  // the page's own clicks go on as usual
    const glm::vec2 p = self->FromPage(e->clientX, e->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) DeviceInput::MouseUp(p);
    else DeviceInput::MouseMove(p);
    return EM_TRUE;
  }

  static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<BrowserPlatform*>(user);
    if (self->textInput_) return EM_FALSE;  // the hidden input takes it
    return DeviceInput::KeyDown(e->key, e->repeat) ? EM_TRUE : EM_FALSE;
  }

  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto* self = static_cast<BrowserPlatform*>(user);
    if (e->hidden) {
      DeviceInput::CancelAll();
    } else {
      self->clock_.Skip(emscripten_get_now() / 1000.0);  // the time away is not game time
    }
    qh_web_audio_pause(e->hidden ? 1 : 0);
    return EM_FALSE;
  }

  static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    DeviceInput::CancelAll();
    return EM_FALSE;
  }

  void UpdateTextInput() {
    const bool want = TextEntry::Wanted();
    const UIRect caret = renderer_->caretRect();
    if (!want && !textInput_) return;
    textInput_ = want;
    UIRect at{0.0f, 0.0f, 1.0f, 1.0f};
    if (want && caret.height > 0) at = PageSurface().ToWindow(caret);
    qh_web_text_input_focus(config_.textInput.c_str(), want ? 1 : 0, at.x, at.y, at.width, at.height);
  }

  WebConfig config_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  std::unique_ptr<Renderer> renderer_;
  int fbWidth_ = 0, fbHeight_ = 0;
  FrameClock clock_;
  // Whether a field was active at the last Render; decides if keys go to the game or to the hidden
  // input.
  bool textInput_ = false;
};

// Owns the function that RunOnAnimationFrames allocated: once it returns false, the function is
// deleted and the loop ends with EM_FALSE, so it is not called again.
EM_BOOL OnAnimationFrame(double, void* user) {
  auto* frame = static_cast<std::function<bool()>*>(user);
  if ((*frame)()) return EM_TRUE;
  delete frame;
  return EM_FALSE;
}

}  // namespace

// Null on failure, with error set if the caller gave one; the half-opened platform is destroyed on
// the way out.
std::unique_ptr<WebPlatform> CreateWebPlatform(const WebConfig& config, std::string* error) {
  auto p = std::make_unique<BrowserPlatform>();
  if (!p->Open(config, error)) return nullptr;
  return p;
}

// Returns at once, before any frame has run, so the function is moved to the heap to outlive this
// call.
void RunOnAnimationFrames(std::function<bool()> frame) {
  emscripten_request_animation_frame_loop(&OnAnimationFrame, new std::function<bool()>(std::move(frame)));
}

}  // namespace qh

// Called by the page's hidden text input.
extern "C" EMSCRIPTEN_KEEPALIVE void qh_web_type(const char* text) {
  if (qh::current) qh::current->Type(text);
}
extern "C" EMSCRIPTEN_KEEPALIVE void qh_web_escape() { qh::TextEntry::Leave(); }
// Sets Module.qhControls to the controls a press reaches now and where the page shows them.
extern "C" EMSCRIPTEN_KEEPALIVE void qh_web_controls() {
  if (qh::current) qh::current->PublishControls();
}
