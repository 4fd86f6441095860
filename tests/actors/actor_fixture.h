#pragma once
// A small play table for the actors: a real game controller (kept inactive, so its own
// start-up does not run) wired by hand, a money stack, the "RewardDisplay" parent, the
// reward label template, a desk, and helpers to place the real hand and knife templates.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "content/actors/actor_templates.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/net/network.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/text.h"
#include "engine_fixture.h"
#include "game/game_manager.h"

namespace qh::test {

inline constexpr double kStep = 0.015625;  // 1/64 s: every frame time is exact in binary

class ActorTest : public EngineTest {
 protected:
  ActorTest() : EngineTest(kStep) {}

  void SetUp() override {
    EngineTest::SetUp();
    BuildTable();
  }

  // A fresh world and table inside one test (for tables of cases).
  void Restart() {
    World::Get().Reset();
    Time::Reset();
    Input::Reset();
    Random::SeedAll(1);
    CloseStore();
    log_.clear();
    BuildTable();
  }

  void BuildTable() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qh-actors-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    PlayerPrefs::Open(dir_ / "settings.sqlite");
    Network::SetOverride(false);
    Resources::Clear();
    content::RegisterHandResources();
    Resources::RegisterPrefab("RewardScoreText", Prefab("RewardScoreText", [](GameObject& root) {
                                root.transform.localPosition = glm::vec3(3.0f, 4.0f, 0.0f);
                                root.AddComponent<Text>()->text = "template";
                              }));

    GameObject* gmGo = CreateGameObject("GameManager");
    gmGo->SetActive(false);  // the controller's own start-up stays out of these tests
    gm = gmGo->AddComponent<GameManager>();
    GameManager::_instance = gm;
    gm->gameState = true;
    gm->gameAudio = CreateGameObject("GameAudio")->AddComponent<AudioSource>();
    for (int i = 0; i < 5; ++i)
      gm->AudioClip.push_back(std::make_shared<AudioClip>("clip" + std::to_string(i), SoundData{44100, std::vector<std::int16_t>(4410)}));
    gm->rewardScoreText = CreateGameObject("RewardScoreLabel")->AddComponent<Text>();
    gm->Sparks = content::SparksTemplate();
    gm->BloodPoolGrowing = content::BloodPoolTemplate();
    GameObject* revival = CreateGameObject("RevivalPanal");
    revival->SetActive(false);
    gm->RevivalPanal = revival;
    GameObject* notPlaced = CreateGameObject("SettleAccountsNotLBUI");
    notPlaced->SetActive(false);
    gm->SettleAccountsNotLBUI = notPlaced;

    GameObject* display = CreateGameObject("RewardDisplay");
    display->transform.localPosition = glm::vec3(100.0f, 0.0f, 0.0f);
    GameObject* desk = CreateGameObject("Desk");
    auto* box = desk->AddComponent<BoxCollider>();
    box->center = {0.0f, -0.05f, 0.0f};
    box->size = {2.0f, 0.1f, 2.0f};
    desk->AddComponent<Rigidbody>();
    HandController::timeRate = HandController::maxTimerate;
  }

  void TearDown() override {
    EngineTest::TearDown();
    Resources::Clear();
    CloseStore();
    Network::SetOverride(std::nullopt);
  }
  void CloseStore() {
    PlayerPrefs::Close();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  void FillMoney(int pieces) {
    for (int i = 0; i < pieces; ++i) gm->moneyList.emplace_back(CreateGameObject("money" + std::to_string(i)));
  }

  HandController* SpawnHand(const std::string& name = "Hand01_Base") {
    GameObject* hand = Instantiate(Resources::LoadPrefab("Hands/" + name));
    return hand ? hand->GetComponent<HandController>() : nullptr;
  }
  KnifeAI* SpawnKnife(int index = 0) {
    GameObject* knife = Instantiate(content::KnifeTemplates(false).at(static_cast<size_t>(index)));
    return knife ? knife->GetComponent<KnifeAI>() : nullptr;
  }

  // One finger: down now, seen as Began on the next frame and Stationary after.
  void Down(glm::vec2 at = {270.0f, 700.0f}) { Input::FingerDown(0, at); }
  void Up() { Input::FingerUp(0); }

  int CountLog(std::string_view line) const {
    int n = 0;
    for (const auto& l : log_) n += l == line ? 1 : 0;
    return n;
  }
  static std::string State(const Animator* a) { return a->GetCurrentAnimatorStateInfo(0).name; }

  GameManager* gm = nullptr;
  std::filesystem::path dir_;
};

}  // namespace qh::test
