#pragma once
// The engine's side of the object model: activation, hook dispatch, deferred destroys
// and the loaded scenes. Game code uses scene.h; only the engine talks to World.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace qh {

class World {
 public:
  static World& Get();

  // An exception (a NullReference among them) ends the hook alone, with a log line.
  template <class F>
  static void Guard(Behaviour& b, const char* hook, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      Debug::LogError(std::string(b.TypeName()) + "." + hook + " on '" + b.gameObject().name + "': " + e.what());
    } catch (...) {
      Debug::LogError(std::string(b.TypeName()) + "." + hook + " on '" + b.gameObject().name + "': unknown exception");
    }
  }

  void RefreshActivation(GameObject& object);
  void OnComponentAdded(GameObject& object, Component& component);
  void SetBehaviourEnabled(Behaviour& b, bool on);

  void RunStarts();
  void RunUpdates();
  void RunOnGUI();
  void SendCollision(GameObject& root, const Collision& collision);

  void QueueDestroy(GameObject& object, double atTime);
  void QueueDestroy(Component& component);
  void FlushDestroys();

  Scene& activeScene() { return *active_; }
  Scene& keptScene() { return kept_; }
  void ReplaceActiveScene(std::unique_ptr<Scene> scene);
  // The scene's builder is done: wake its roots in the order they were built.
  void FinishLoading(Scene& scene);
  // Tears everything down (tests, shutdown).
  void Reset();

  // Every live behaviour in creation order, as a list that stays unchanged while it is
  // walked (made again only after behaviours were added or died).
  using BehaviourList = std::vector<std::shared_ptr<Behaviour>>;
  std::shared_ptr<const BehaviourList> SnapshotBehaviours();

  // Changes whenever an object changes parent, gains a component, or a component or object
  // dies: while it stays the same, every component stays under the same ancestors and the
  // objects seen before are the same living ones (so lookups up the parents can be kept).
  std::uint64_t structureVersion() const { return structureVersion_; }
  void StructureChanged() { ++structureVersion_; }

 private:
  World();
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void Kill(GameObject& object);
  void Unload(Scene& scene);

  std::unique_ptr<Scene> active_;
  Scene kept_{"DontDestroyOnLoad"};
  // A behaviour seen through its weak handle; the raw pointer is read only while the handle
  // has not expired (everything here runs on the main thread).
  struct Known {
    std::weak_ptr<Behaviour> weak;
    Behaviour* raw;
    bool gone() const { return weak.expired() || !raw->alive(); }
  };
  std::vector<Known> behaviours_;
  std::vector<Known> unstarted_;  // not started yet, in creation order
  std::shared_ptr<const BehaviourList> snapshot_;  // null when behaviours changed
  bool someDied_ = false;                          // behaviours_ holds dead entries
  std::uint64_t structureVersion_ = 0;
  struct PendingObject {
    std::weak_ptr<Object> object;
    double at;
  };
  std::vector<PendingObject> pendingObjects_;
  std::vector<std::weak_ptr<Object>> pendingComponents_;
};

}  // namespace qh
