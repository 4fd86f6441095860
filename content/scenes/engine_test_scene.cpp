// "00_EngineTest": a small scene that exercises the frame loop, routines, delayed calls,
// templates, destroys and both random sources, logging them and the input it reads. Two
// runs with the same seed and input must log the same lines.
#include <cmath>
#include <string>

#include "content/scenes/scenes.h"
#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace qh::content {
namespace {

// Four decimals whatever the value, so 0.25 logs as "0.2500"; a result longer than 31 characters
// is cut to fit the buffer.
std::string Fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

class Spark final : public Behaviour {
  QH_TYPE(Spark)
 public:
  // Spawn sets this after Instantiate returns; Fade reads it only after its wait, when the number
  // is in place.
  int serial = 0;
  void Start() override { StartCoroutine("Fade", Fade()); }
  Routine Fade() {
    // Drawn from the effects source, apart from the Random::Range calls in Spawn.
    co_await Wait(Random::Effects().Range(0.2f, 0.6f));
    Debug::Log("spark " + std::to_string(serial) + " faded at " + Fixed(Time::timeAsDouble()));
    Destroy(&gameObject());
  }
};

// Start sets three timers going side by side: a repeating call, a single delayed call and a
// routine. Their log lines interleave by time, which is what a run is compared on.
class Spawner final : public Behaviour {
  QH_TYPE(Spawner)
  QH_METHODS(Spawner, QH_METHOD(Spawn), QH_METHOD(Announce))
 public:
  Prefab spark;
  int count = 0;

  void Awake() override { Debug::Log("spawner awake"); }
  void Start() override {
    Debug::Log("spawner start at frame " + std::to_string(Time::frameCount()));
    // Spawns fall due at 0.25, 0.75 and 1.25 seconds after this, so the announcement at 1.0 comes
    // between the second and the third.
    InvokeRepeating("Spawn", 0.25f, 0.5f);
    Invoke("Announce", 1.0f);
    StartCoroutine("Countdown", Countdown());
  }
  // Each finger's start and end, and each key, as the input core reports them.
  void Update() override {
    for (int i = 0; i < Input::touchCount(); ++i) {
      const Touch t = Input::GetTouch(i);
      // Stays null for the other phases, so a finger that moves or rests adds no lines.
      const char* what = t.phase == TouchPhase::Began ? "began"
                         : t.phase == TouchPhase::Ended ? "ended"
                         : t.phase == TouchPhase::Canceled ? "canceled" : nullptr;
      if (what)
        Debug::Log("touch " + std::to_string(t.fingerId) + " " + what + " at " + std::to_string(std::lround(t.position.x)) +
                   "," + std::to_string(std::lround(t.position.y)));
    }
    // Runs by number from 1 through Alpha9; a key code placed after Alpha9 would go unlogged.
    for (int k = 1; k <= static_cast<int>(KeyCode::Alpha9); ++k)
      if (Input::GetKeyDown(static_cast<KeyCode>(k))) Debug::Log("key " + std::string(KeyName(static_cast<KeyCode>(k))));
  }
  void Spawn() {
    GameObject* s = Instantiate(spark, &transform());
    // Leaving here keeps a failed copy from using up a serial or a random draw.
    if (!s) return;
    s->GetComponent<Spark>()->serial = ++count;
    Debug::Log("spawn " + std::to_string(count) + " wait " + Fixed(Random::Range(0.3f, 4.0f)) + " pick " +
               std::to_string(Random::Range(0, 6)));
  }
  void Announce() { Debug::Log("announce at " + Fixed(Time::timeAsDouble())); }
  // Logs 3 at once, 2 after 0.5 seconds and 1 after 1.0; the last wait puts "done" at about 1.5.
  Routine Countdown() {
    for (int i = 3; i > 0; --i) {
      Debug::Log("countdown " + std::to_string(i));
      co_await Wait(0.5f);
    }
    Debug::Log("countdown done");
  }
};

}  // namespace

void BuildEngineTestScene(Scene& scene) {
  GameObject* root = scene.CreateRoot("Spawner");
  auto* spawner = root->AddComponent<Spawner>();
  // Spawn uses the copy's Spark straight away, so this template has to carry one.
  spawner->spark = Prefab("Spark", [](GameObject& o) { o.AddComponent<Spark>(); });
}

}  // namespace qh::content
