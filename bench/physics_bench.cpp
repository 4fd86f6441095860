// Collision detection alone: bodies of one box each, spread out and moving a little every
// frame (few pairs near each other), or crowded into clumps where every body of a clump
// overlaps every other one (the pairs grow with the square of the clump).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"

namespace {

std::vector<qh::GameObject*> MakeBodies(int count) {
  qh::World::Get().Reset();
  qh::Physics::Reset();
  qh::Random::SeedAll(1);
  std::vector<qh::GameObject*> bodies;
  for (int i = 0; i < count; ++i) {
    qh::GameObject* o = qh::CreateGameObject("b");
    o->AddComponent<qh::Rigidbody>();
    o->AddComponent<qh::BoxCollider>()->size = glm::vec3(0.5f);
    bodies.push_back(o);
  }
  return bodies;
}

// A grid 2 units apart, every box sliding and turning a little each frame.
void BM_PhysicsSpreadMoving(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto bodies = MakeBodies(count);
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (int i = 0; i < count; ++i)
    bodies[i]->transform.localPosition = {2.0f * static_cast<float>(i % side), 2.0f * static_cast<float>(i / side), 0};
  qh::Physics::Detect();
  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) {
      qh::Transform& tr = bodies[i]->transform;
      tr.localPosition.x = 2.0f * static_cast<float>(i % side) + 0.3f * std::sin(t + static_cast<float>(i));
      tr.localRotation = glm::angleAxis(t, glm::vec3(0, 0, 1));
    }
    qh::Physics::Detect();
    qh::Physics::DeliverPending();
  }
  qh::World::Get().Reset();
}
BENCHMARK(BM_PhysicsSpreadMoving)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Still boxes in clumps: args are the body count and the clump size.
void BM_PhysicsOverlappingStatic(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int clump = static_cast<int>(state.range(1));
  auto bodies = MakeBodies(count);
  for (int i = 0; i < count; ++i)
    bodies[i]->transform.localPosition = {10.0f * static_cast<float>(i / clump) + 0.001f * static_cast<float>(i % clump), 0, 0};
  qh::Physics::Detect();
  qh::Physics::DeliverPending();
  for (auto _ : state) {
    qh::Physics::Detect();
    qh::Physics::DeliverPending();
  }
  state.counters["pairs"] = static_cast<double>(count / clump) * clump * (clump - 1) / 2.0;
  qh::World::Get().Reset();
}
BENCHMARK(BM_PhysicsOverlappingStatic)
    ->Args({100, 100})
    ->Args({1000, 1000})
    ->Args({10000, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
