// The play scenes: level loader, game controller, camera and light, the desk with its
// level-change animation, the parents of knives, boss copy, money and reward labels, and
// the interface (play_ui.cpp).
#include "content/scenes/play_scene.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "content/actors/actor_templates.h"
#include "content/desk_baker.h"
#include "content/gen/desk.h"
#include "content/music_clips.h"
#include "content/play_resources.h"
#include "content/scenes/play_cut_beat.h"
#include "content/scenes/play_hints.h"
#include "content/scenes/play_pause.h"
#include "content/scenes/play_title.h"
#include "content/scenes/scenes.h"
#include "content/sound_clips.h"
#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/det_rotation.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/text/number.h"
#include "game/game_manager.h"
#include "game/panel_pop_in.h"
#include "levels/level_from_json.h"

namespace qh::content {
namespace {

std::vector<PlaySceneExtra>& Extras() {
  static std::vector<PlaySceneExtra> extras;
  return extras;
}

// The desk's controller: at rest, the level change (no way out: the game controller
// watches its time and plays "DeskAppear"), and the new desk settling in.
std::shared_ptr<const AnimatorController> DeskController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto nextLevel = std::make_shared<AnimationClip>();
    nextLevel->name = "NextLevel";
    nextLevel->length = 1.8f;
    nextLevel->Key("", AnimChannel::PositionY, 0.0f, 0.0f)
        .Key("", AnimChannel::PositionY, 0.35f, -0.03f)
        .Key("", AnimChannel::PositionY, 1.2f, -0.03f)
        .Key("", AnimChannel::PositionY, 1.5f, 0.0f);
    auto appear = std::make_shared<AnimationClip>();
    appear->name = "DeskAppear";
    appear->length = 0.45f;
    appear->Key("", AnimChannel::PositionY, 0.0f, 0.0f)
        .Key("", AnimChannel::ScaleX, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleX, 0.2f, 1.015f)
        .Key("", AnimChannel::ScaleX, 0.45f, 1.0f)
        .Key("", AnimChannel::ScaleZ, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleZ, 0.2f, 1.015f)
        .Key("", AnimChannel::ScaleZ, 0.45f, 1.0f);
    auto c = std::make_shared<AnimatorController>();
    c->name = "Desk";
    c->states = {
        {"DeskIdle", nullptr, 1.0f, {}},
        {"NextLevel", nextLevel, 1.0f, {}},
        {"DeskAppear", appear, 1.0f, {{"DeskIdle", 1.0f, {}}}},
    };
    c->defaultState = "DeskIdle";
    return c;
  }();
  return controller;
}

std::shared_ptr<Mesh> DeskMesh() {
  static const std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("Desk", gen::MakeDesk());
  return mesh;
}

GameObject* Place(Scene& scene, const char* name, glm::vec3 position) {
  GameObject* go = scene.CreateRoot(name);
  go->transform.localPosition = position;
  return go;
}

int StartLevelFromArguments() {
  std::optional<std::string> arg = Application::Argument("start-level");
  if (!arg) return 0;
  std::int32_t level = 0;
  if (!text::ParseInt32(*arg, level) || level < 0 || level > 30) {
    Debug::LogError("--start-level " + *arg + " is not a level index from 0 to 30; starting at 0");
    return 0;
  }
  return level;
}

void BuildFromArguments(Scene& scene, bool childMode) {
  PlaySceneOptions options;
  options.childMode = childMode;
  options.dev = Application::HasArgument("dev");
  options.startLevel = StartLevelFromArguments();
  BuildPlayScene(scene, options);
}

}  // namespace

void AddPlaySceneExtra(PlaySceneExtra extra) { Extras().push_back(std::move(extra)); }

GameManager& BuildPlayScene(Scene& scene, const PlaySceneOptions& options) {
  RegisterPlayResources();
  RegisterDeskTextures(options.childMode);
  BakeDeskEarly(0, options.childMode);  // the desk the scene opens on, below
  RegisterHandResources();
  const ActorLayout layout = DefaultActorLayout();

  // The level table first: it is read when its object is created.
  scene.CreateRoot("LevelFromJson")->AddComponent<LevelFromJson>();

  // Camera from the player's seat, looking down at the desk at about 60 degrees so the desk fills the view.
  GameObject* cameraGo = Place(scene, "Main Camera", {0.0f, 1.32f, 0.80f});
  cameraGo->transform.localRotation = qh::dmath::AngleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)) *
                                      qh::dmath::AngleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0));
  auto* camera = cameraGo->AddComponent<Camera>();
  camera->fieldOfView = 50.0f;
  camera->nearClipPlane = 0.05f;
  camera->farClipPlane = 20.0f;
  camera->backgroundColor = options.childMode ? Color{0.55f, 0.80f, 0.95f, 1.0f} : Color{0.09f, 0.08f, 0.10f, 1.0f};

  // One warm key light from above and behind the camera.
  GameObject* lightGo = Place(scene, "Directional Light", {0.0f, 3.0f, 2.0f});
  lightGo->transform.localRotation = qh::dmath::AngleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)) *
                                     qh::dmath::AngleAxis(glm::radians(62.0f), glm::vec3(1, 0, 0)) *
                                     qh::dmath::AngleAxis(glm::radians(-12.0f), glm::vec3(0, 1, 0));
  auto* light = lightGo->AddComponent<Light>();
  light->intensity = options.childMode ? 1.05f : 1.0f;
  RenderSettings::ambientLight = options.childMode ? Color{0.50f, 0.50f, 0.55f, 1.0f} : Color{0.36f, 0.35f, 0.40f, 1.0f};

  // The game controller, with the sound source it plays its clips on.
  GameObject* gmGo = scene.CreateRoot("GameManager");
  gmGo->AddComponent<AudioSource>();
  auto* gm = gmGo->AddComponent<GameManager>();
  gm->currentLevel = options.startLevel;
  // A game started further on has met the bosses before it, so the next one is in order.
  for (int level = 4; level < options.startLevel && level < LevelFromJson::kFinalStage; level += 5) gm->numIndex += 1;

  // The desk.
  GameObject* desk = scene.CreateRoot("Desk");
  auto deskMaterial = std::make_shared<Material>("Desk", Colors::White, Resources::Load<Texture>("DeskTex/0"));
  deskMaterial->specular = 0.15f;
  desk->AddComponent<MeshRenderer>(DeskMesh(), deskMaterial);
  auto* deskBox = desk->AddComponent<BoxCollider>();
  deskBox->center = {0.0f, -0.05f, 0.0f};
  deskBox->size = {gen::kDeskWidth, 0.1f, gen::kDeskDepth};
  desk->AddComponent<Rigidbody>();
  auto* deskAnimator = desk->AddComponent<Animator>();
  deskAnimator->controller = DeskController();
  desk->AddComponent<DeskBaker>()->childMode = options.childMode;

  // Parents of the actors, where the actors' motion expects them.
  Place(scene, "Weapons", {layout.weaponsX, 0.0f, layout.weaponsZ});
  Place(scene, "BossCopy", {layout.bossCopyX, 0.0f, layout.bossCopyZ});
  Place(scene, "MoneyManager", {layout.moneyX, 0.0f, layout.moneyZ});

  // Templates and clips the controller, the hand and the knife use.
  gm->money = MoneyTemplate(options.childMode);
  gm->DeskAnimator = deskAnimator;
  gm->deskMeshRenderer = desk->GetComponent<MeshRenderer>();
  gm->Knifes = KnifeTemplates(options.childMode);
  gm->Bosses = BossTemplates(options.childMode);
  gm->AudioClip = PlayAudioClips();
  gm->Sparks = SparksTemplate(options.childMode);
  gm->BloodPoolGrowing = BloodPoolTemplate(options.childMode);
  gm->Effectele = {CongratulationTemplate()};

  BuildPlayInterface(scene, *gm, options);
  GameObject* canvas = gm->currentScoreText->gameObject().parent();
  BuildFirstGameHints(canvas);
  gm->PauseButton = BuildPauseMenu(canvas, options.childMode);
  BuildTitleBesideStack(canvas);
  // The end of a game: a beat after the cut, then each board pops in.
  BuildCutBeat(scene, canvas, options.childMode);
  for (GameObject* board : {gm->SettleAccountsNotLBUI.get(), gm->SettleAccountsLBUI.get(), gm->UserRegistrationUI.get(),
                            gm->RevivalPanal.get(), gm->RenameUI.get()})
    if (board) board->AddComponent<PanelPopIn>()->card = board->FindChild("Card");
  AddSceneMusic(scene, options.childMode ? "ChildLoop" : "AdultLoop");
  for (const auto& extra : Extras())
    if (extra) extra(scene, *gm);
  return *gm;
}

void BuildAdultModeScene(Scene& scene) { BuildFromArguments(scene, false); }
void BuildChildModeScene(Scene& scene) { BuildFromArguments(scene, true); }

}  // namespace qh::content
