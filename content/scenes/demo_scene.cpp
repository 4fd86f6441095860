// "00_RenderDemo": one of everything the renderer, the interface and the sound draw and
// play, for looking at by eye and for screenshots: a textured box lit and shadowed, a
// burst of sparks, a sprite, labels in English and Chinese, rich text, an input field, a
// scroll list, and a sound on the space key.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <memory>

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

#include "content/scenes/scenes.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/ui_style.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace qh::content {
namespace {

// One flat face: u x v points out of it.
void AddFace(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v, glm::vec4 colour = glm::vec4(1.0f)) {
  // The order of u and v decides the side that is lit: +x with -z gives +y, so the desk top faces
  // up.
  const glm::vec3 n = glm::normalize(glm::cross(u, v));
  // Indices count from the vertices already present, so faces can be appended to one mesh.
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  const glm::vec2 k[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const glm::vec2& c : k) {
    // u and v are half extents: the corners lie at the centre plus or minus each, so a u of length
    // 5 makes a face 10 wide.
    m.positions.push_back(centre + u * c.x + v * c.y);
    m.normals.push_back(n);
    m.uvs.push_back(c * 0.5f + 0.5f);
    m.colors.push_back(colour);
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2, both wound the same way round as
  // the normal.
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The six faces share no vertices, 24 in all, because a corner needs a different normal and
// texture position on each face it touches.
MeshData BoxMesh(glm::vec3 half) {
  MeshData m;
  const glm::vec3 x(half.x, 0, 0), y(0, half.y, 0), z(0, 0, half.z);
  // Each pair is chosen so that its cross product points outwards: -z with y gives +x here, and z
  // with y gives -x on the next line.
  AddFace(m, x, -z, y);
  AddFace(m, -x, z, y);
  AddFace(m, y, x, -z);
  AddFace(m, -y, x, z);
  AddFace(m, z, x, y);
  AddFace(m, -z, -x, y);
  return m;
}

std::shared_ptr<Texture> CrateTexture() {
  const int n = 128;
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const bool border = x < 10 || y < 10 || x >= n - 10 || y >= n - 10;
      // Two crossing planks along the diagonals, each 13 pixels wide measured along a row.
      const bool diagonal = std::abs(x - y) < 7 || std::abs(x + y - n) < 7;
      // Stays between 0.8 and 1.0, so it only darkens and the bytes below cannot overflow. The
      // inner sine bends the grain lines, which repeat about every 9 rows.
      const float grain = 0.9f + 0.1f * std::sin(y * 0.7f + std::sin(x * 0.15f) * 3.0f);
      glm::vec3 c = border || diagonal ? glm::vec3(0.55f, 0.32f, 0.16f) : glm::vec3(0.93f, 0.66f, 0.32f);
      c *= grain;
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(c.r * 255);
      p[1] = static_cast<std::uint8_t>(c.g * 255);
      p[2] = static_cast<std::uint8_t>(c.b * 255);
      p[3] = 255;
    }
  }
  return std::make_shared<Texture>("crate", std::move(img));
}

std::shared_ptr<Texture> FeltTexture() {
  const int n = 64;
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Stays between 0.9 and 1.0, a weave faint enough to read as cloth: green runs from 108 to
      // 120.
      const float v = 0.95f + 0.05f * std::sin(x * 0.6f + y * 0.2f) * std::cos(y * 0.45f - x * 0.1f);
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(40 * v);
      p[1] = static_cast<std::uint8_t>(120 * v);
      p[2] = static_cast<std::uint8_t>(88 * v);
      p[3] = 255;
    }
  }
  return std::make_shared<Texture>("felt", std::move(img));
}

std::shared_ptr<AudioClip> Blip() {
  SoundData d;
  // A fifth of a second at the rate SoundData starts with.
  const int n = d.sampleRate / 5;
  d.samples.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / d.sampleRate;
    // Down to about 3 percent at the end of the clip (exp(-3.6)), so the cut there is quiet.
    const float env = std::exp(-t * 18.0f);
    // Starts at 1100 Hz and settles towards 660. The phase below is f times t, not a running sum,
    // so the pitch heard falls faster than f: it dips to about 600 Hz near 0.067 s and then rises
    // back towards 660.
    const float f = 660.0f + 440.0f * std::exp(-t * 30.0f);
    // The peak of 20000 leaves headroom below the 16-bit limit of 32767.
    d.samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::sin(glm::two_pi<float>() * f * t) * env * 20000.0f);
  }
  return std::make_shared<AudioClip>("blip", std::move(d));
}

std::shared_ptr<Sprite> CoinSprite() {
  const int n = 64;
  Image img(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Measured from pixel centres, hence the 0.5, so the coin is symmetrical about the middle of
      // the picture.
      const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f, r = std::sqrt(dx * dx + dy * dy);
      // Full up to a radius of 30 pixels and zero from 31, which gives the edge a soft step one
      // pixel wide.
      const float cover = std::clamp(n / 2.0f - 1.0f - r, 0.0f, 1.0f);
      const bool rim = r > n / 2.0f - 7.0f;
      const bool mark = std::abs(dx) < 4.0f && std::abs(dy) < 15.0f;
      // Darkens from about 1.0 in the first row to 0.75 in the last, as if lit from one side.
      const float shade = 1.0f - 0.25f * (dy / n + 0.5f);
      glm::vec3 c = rim ? glm::vec3(0.85f, 0.55f, 0.10f) : mark ? glm::vec3(0.80f, 0.50f, 0.08f) : glm::vec3(1.0f, 0.80f, 0.25f);
      c *= shade;
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(c.r * 255);
      p[1] = static_cast<std::uint8_t>(c.g * 255);
      p[2] = static_cast<std::uint8_t>(c.b * 255);
      // Only alpha carries the coverage; the colour is left unmultiplied, so edge pixels keep the
      // full rim colour.
      p[3] = static_cast<std::uint8_t>(cover * 255);
    }
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "coin";
  sprite->texture = std::make_shared<Texture>("coin", std::move(img));
  return sprite;
}

// A child rectangle placed by its top-left corner in reference pixels (y down).
GameObject* Box(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
  GameObject* o = CreateGameObject(name, &parent->transform);
  auto* rt = o->AddComponent<RectTransform>();
  // With all three at one point the rectangle does not stretch with its parent, and sizeDelta is
  // its plain size.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 1.0f};
  // The interface's y axis points up, so a distance down from the top edge is negated.
  rt->anchoredPosition = {x, -y};
  rt->sizeDelta = {w, h};
  return o;
}

Text* Label(GameObject* parent, const std::string& name, float x, float y, float w, float h, const std::string& text,
            int size, Color color, TextAnchor align = TextAnchor::MiddleCenter) {
  auto* t = Box(parent, name, x, y, w, h)->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  return t;
}

// A radius of half the height gives round ends: the tip pill uses 42 for a height of 84, the sound
// button 30 for 60.
UIImage* Panel(GameObject* parent, const std::string& name, float x, float y, float w, float h, Color color,
               float radius) {
  GameObject* o = Box(parent, name, x, y, w, h);
  auto* img = o->AddComponent<UIImage>();
  img->color = color;
  o->AddComponent<RoundedCorners>()->radius = radius;
  return img;
}

// The shortest turn from +z, the forward axis, to dir. It leaves the roll unspecified, which does
// not matter for a light, and dir must not be zero as it is normalised.
glm::quat LookAlong(glm::vec3 dir) { return glm::rotation(glm::vec3(0, 0, 1), glm::normalize(dir)); }

// Bobs and turns the box so its shadow and its lit and shaded faces show.
class DemoSpinner final : public Behaviour {
  QH_TYPE(DemoSpinner)
 public:
  void Update() override {
    const float t = Time::time();
    // Only y is replaced; x and z stay as BuildDemo set them. The height runs from 0.55 to 1.45,
    // and as the box reaches 0.55 below its centre, its underside just meets the desk at the
    // lowest point.
    transform().localPosition.y = 1.0f + 0.45f * std::sin(t * 1.6f);
    // Worked out from the clock instead of added up per frame, so the pose at a given time is the
    // same at any frame rate.
    transform().localRotation = glm::angleAxis(t * 0.6f + 0.6f, glm::vec3(0, 1, 0));
  }
};

// An immediate-mode label with the clock, as debug overlays draw.
class DemoClock final : public Behaviour {
  QH_TYPE(DemoClock)
 public:
  void OnGUI() override {
    GUIStyle style;
    style.fontSize = 16;
    style.alignment = TextAnchor::UpperRight;
    style.textColor = {1.0f, 1.0f, 1.0f, 0.8f};
    char buf[32];
    // Bounded by the buffer's size: a very long time would be cut short, not written past the end.
    std::snprintf(buf, sizeof buf, "t = %.2f s", Time::time());
    GUI::Label(UIRect{340, 8, 190, 24}, buf, style);
  }
};

// Space plays a sound; a touch or click, or every two seconds, a burst of sparks.
class DemoDirector final : public Behaviour {
  QH_TYPE(DemoDirector)
 public:
  // This and audio are set by BuildDemo after the component is added, and are tested before each
  // use.
  Ref<ParticleSystem> sparks;
  Ref<AudioSource> audio;
  // Kept here for the button, which passes the clip itself; the space key plays the clip set on
  // the source.
  std::shared_ptr<AudioClip> blip;
  float nextBurst = 0.0f;

  void Update() override {
    if (Input::GetKeyDown(KeyCode::Space) && audio) {
      audio->Play();
      Debug::Log("demo: blip");
    }
    // The count is tested first, so touch 0 is read only when there is one. Began holds for the
    // start of a touch, so a finger kept down gives one burst and not one per frame.
    const bool touched = Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
    if ((touched || Time::time() >= nextBurst) && sparks) {
      sparks->Play();
      // A touch also moves the timer: one at 5.0 s puts the next automatic burst at 7.0, so the
      // two do not crowd each other.
      nextBurst = Time::time() + 2.0f;
    }
  }
};

// Needs director only for the button's callback, which reads its fields at the click and not while
// the interface is built.
void BuildDemoInterface(Scene& scene, DemoDirector* director) {
  GameObject* canvas = scene.CreateRoot("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>();
  const Color ink{0.16f, 0.13f, 0.20f, 1.0f};

  // Rich text title, as the level titles use it.
  Text* title = Label(canvas, "Title", 0, 34, 540, 64,
                      "<b>Render</b> <color=#ffcc33>Demo</color> <size=26>渲染演示</size>", 44, Colors::White);
  title->gameObject().AddComponent<UIOutline>()->effectColor = {0.0f, 0.0f, 0.0f, 0.6f};

  // A sprite with the money beside it.
  Box(canvas, "Coin", 20, 110, 48, 48)->AddComponent<UIImage>()->sprite = CoinSprite();
  Label(canvas, "Money", 76, 110, 200, 48, "12,500", 32, Colors::White, TextAnchor::MiddleLeft)
      ->gameObject()
      .AddComponent<UIShadow>();

  // English and Chinese in a pill.
  UIImage* pill = Panel(canvas, "TipPill", 40, 170, 460, 84, {1.0f, 1.0f, 1.0f, 0.92f}, 42);
  // Offset straight down and blurred, so the pill seems to float above the scene.
  auto* pillShadow = pill->gameObject().AddComponent<UIShadow>();
  pillShadow->effectDistance = {0.0f, -4.0f};
  pillShadow->softness = 10.0f;
  pillShadow->effectColor = {0.0f, 0.0f, 0.0f, 0.35f};
  Label(&pill->gameObject(), "English", 0, 8, 460, 36, "Hold to grab, let go before the knife!", 22, ink);
  Label(&pill->gameObject(), "Chinese", 0, 42, 460, 36, "按住抓钱，刀落下前松手！", 22, {0.75f, 0.15f, 0.15f, 1.0f});

  // An input field with a caret.
  UIImage* field = Panel(canvas, "NameInputField", 70, 610, 400, 56, Colors::White, 12);
  auto* input = field->gameObject().AddComponent<InputField>();
  input->characterLimit = 16;
  // The field shows its text through this label; it and the placeholder share one rectangle, inset
  // by 16 on both sides of the 400 wide panel, so either appears in the same place.
  input->textComponent = Label(&field->gameObject(), "Text", 16, 0, 368, 56, "", 24, ink, TextAnchor::MiddleLeft);
  Text* placeholder = Label(&field->gameObject(), "Placeholder", 16, 0, 368, 56, "Your name / 你的名字", 24,
                            {0.55f, 0.55f, 0.6f, 1.0f}, TextAnchor::MiddleLeft);
  input->placeholder = placeholder;
  input->text = "Li 小明";

  // A scroll list clipped to its view.
  UIImage* view = Panel(canvas, "RankingView", 70, 690, 400, 170, {0.10f, 0.08f, 0.14f, 0.85f}, 14);
  view->gameObject().AddComponent<Mask>();
  // The rows hang from this object and not from the view, so that moving one rectangle scrolls
  // them all.
  GameObject* content = CreateGameObject("Content", &view->gameObject().transform);
  auto* crt = content->AddComponent<RectTransform>();
  // Anchored along the view's whole top edge, with the pivot at the top: the list starts at its
  // first row and grows downwards.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  // A width of 0 means no wider than the view. The height is 450 against the view's 170, which
  // leaves 280 to scroll.
  crt->sizeDelta = {0, 10 * 44.0f + 10};
  // The row loop and the height above both count ten rows; a name added or removed here needs both
  // changed.
  const char* names[] = {"张伟", "Alice", "王芳", "Bob", "李娜", "Carlos", "刘洋", "Dana", "陈静", "Eve"};
  for (int i = 0; i < 10; ++i) {
    // Rows are 38 high at a pitch of 44, which leaves gaps of 6. The last starts at 404 and ends
    // at 442, 8 short of the content's end, matching the margin at the top.
    const float y = 8.0f + i * 44.0f;
    Panel(content, "Row" + std::to_string(i + 1), 8, y, 384, 38,
          i % 2 ? Color{1, 1, 1, 0.08f} : Color{1, 1, 1, 0.16f}, 8);
    Label(content, "Name" + std::to_string(i + 1), 20, y, 250, 38, std::to_string(i + 1) + ".  " + names[i], 22,
          Colors::White, TextAnchor::MiddleLeft);
    // Falls evenly from 98000 in the first row to 31850 in the tenth.
    Label(content, "Score" + std::to_string(i + 1), 240, y, 140, 38, std::to_string(98000 - i * 7350), 22,
          {1.0f, 0.85f, 0.35f, 1.0f}, TextAnchor::MiddleRight);
  }
  auto* scroll = view->gameObject().AddComponent<ScrollRect>();
  scroll->content = crt;
  // The view itself is the window, the same rectangle that the mask clips to.
  scroll->viewport = view->gameObject().GetComponent<RectTransform>();

  // A button that plays the sound, and a toggle.
  UIImage* button = Panel(canvas, "SoundButton", 70, 878, 250, 60, {1.0f, 0.62f, 0.18f, 1.0f}, 30);
  Label(&button->gameObject(), "Label", 0, 0, 250, 60, "<b>Play sound</b>", 24, Colors::White);
  auto* b = button->gameObject().AddComponent<Button>();
  // Captures a plain pointer, so the director has to live as long as the button; both belong to
  // the same scene.
  b->onClick.AddListener([director] {
    if (director->audio) director->audio->PlayOneShot(director->blip);
  });
  UIImage* box = Panel(canvas, "SparksToggle", 350, 888, 40, 40, Colors::White, 8);
  auto* toggle = box->gameObject().AddComponent<Toggle>();
  UIImage* check = Panel(&box->gameObject(), "Checkmark", 8, 8, 24, 24, {0.25f, 0.7f, 0.35f, 1.0f}, 5);
  // The toggle needs to be told which image is its mark; it is the inner panel, set 8 in from each
  // edge of the 40 square.
  toggle->graphic = check;
  toggle->isOn = true;
  Label(canvas, "ToggleLabel", 398, 878, 120, 60, "Sparks", 24, Colors::White, TextAnchor::MiddleLeft);
}

// Focuses the name field once the scene runs, so the caret shows.
class DemoFocus final : public Behaviour {
  QH_TYPE(DemoFocus)
 public:
  void Start() override {
    // Looked up by name when the scene starts, after the interface is built. Renaming the panel in
    // BuildDemoInterface would leave the field unfocused without any error.
    if (GameObject* o = Find("NameInputField"))
      if (auto* f = o->GetComponent<InputField>()) {
        f->ActivateInputField();
        f->SetCaretPosition(static_cast<int>(6));
      }
  }
};

void BuildDemo(Scene& scene) {
  // A static setting and not part of an object in the scene, so it is assigned afresh each time
  // the demo is built.
  RenderSettings::ambientLight = {0.34f, 0.33f, 0.40f, 1.0f};

  GameObject* cam = scene.CreateRoot("Main Camera");
  cam->transform.localPosition = {0.0f, 7.0f, -6.0f};
  // Pitched down 48 degrees from a height of 7, the centre of the view meets the desk about 6.3
  // ahead, near z = 0.3, just behind the box.
  cam->transform.localRotation = glm::quat(glm::radians(glm::vec3(48.0f, 0.0f, 0.0f)));
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 50.0f;
  camera->backgroundColor = {0.12f, 0.10f, 0.14f, 1.0f};

  GameObject* sun = scene.CreateRoot("Key Light");
  // Shines down and towards +x and +z, so shadows fall to the right and away from the camera.
  sun->transform.localRotation = LookAlong({0.45f, -1.0f, 0.55f});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.05f;

  GameObject* desk = scene.CreateRoot("Desk");
  auto deskMat = std::make_shared<Material>("Desk", Colors::White, FeltTexture());
  deskMat->mainTextureScale = {3.0f, 4.0f};
  MeshData deskMesh;
  // Half extents again: a top 10 wide and 14 deep at height 0. The v vector points to -z so that
  // the normal comes out upwards.
  AddFace(deskMesh, glm::vec3(0.0f), {5.0f, 0, 0}, {0, 0, -7.0f});
  desk->AddComponent<MeshRenderer>(std::make_shared<Mesh>("DeskTop", std::move(deskMesh)), deskMat);

  GameObject* box = scene.CreateRoot("Crate");
  // The height holds only until DemoSpinner's first Update, which sets its own.
  box->transform.localPosition = {0.0f, 0.9f, -0.2f};
  box->AddComponent<MeshRenderer>(std::make_shared<Mesh>("Box", BoxMesh(glm::vec3(0.55f))),
                                  std::make_shared<Material>("Crate", Colors::White, CrateTexture()));
  auto* shadow = box->AddComponent<BlobShadow>();
  shadow->size = {1.7f, 1.7f};
  // Moves the blob from the box's centre to its underside, 0.55 being the half height given to
  // BoxMesh.
  shadow->offset = {0.0f, -0.55f, 0.0f};
  shadow->opacity = 0.65f;
  box->AddComponent<DemoSpinner>();

  GameObject* fx = scene.CreateRoot("Sparks");
  fx->transform.localPosition = {-1.3f, 0.2f, -0.9f};
  auto* sparks = fx->AddComponent<ParticleSystem>();
  // Does not start by itself: DemoDirector calls Play, and each call gives one burst of 40.
  sparks->Apply({.duration = 0.2f, .playOnAwake = false, .startLifetime = 0.9f, .startSpeed = 5.0f, .startSize = 0.09f,
                 .startColor = {1.0f, 0.85f, 0.35f, 1.0f}, .speedJitter = 0.5f, .burstCount = 40,
                 .gravityModifier = 0.8f, .spreadAngle = 50.0f, .additive = true});

  GameObject* confettiObj = scene.CreateRoot("Confetti");
  confettiObj->transform.localPosition = {1.35f, 0.2f, -0.6f};
  // The opposite of the sparks: no burst but a steady 30 a second, looping. At a lifetime of 1.8 s
  // about 54 pieces are in the air at once.
  confettiObj->AddComponent<ParticleSystem>()->Apply(
      {.duration = 1.0f, .looping = true, .startLifetime = 1.8f, .startSpeed = 3.5f, .startSize = 0.14f,
       .palette = {{0.95f, 0.3f, 0.35f, 1}, {0.3f, 0.7f, 1.0f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.5f, 0.9f, 0.4f, 1}},
       .burstCount = 0, .emissionRate = 30.0f, .gravityModifier = 0.25f, .spreadAngle = 25.0f, .maxSpin = 8.0f,
       .shrink = false, .shape = ParticleShape::Square});

  GameObject* director = scene.CreateRoot("Director");
  auto* d = director->AddComponent<DemoDirector>();
  d->sparks = sparks;
  d->audio = director->AddComponent<AudioSource>();
  d->blip = Blip();
  // Play in DemoDirector uses the source's own clip, so without this line the space key would have
  // nothing to play.
  d->audio->clip = d->blip;
  // Holds the first automatic burst back until the clock reaches 0.3 s.
  d->nextBurst = 0.3f;
  director->AddComponent<DemoClock>();
  director->AddComponent<DemoFocus>();

  // Comes last because the button's callback needs the director.
  BuildDemoInterface(scene, d);
}

}  // namespace

void BuildRenderDemoScene(Scene& scene) { BuildDemo(scene); }

}  // namespace qh::content
