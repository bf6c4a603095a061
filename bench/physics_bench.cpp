#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace {

using td::Engine;
using td::GameObject;
using td::Vec2;

struct World {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  td::PhysicsSystem* physics = td::PhysicsSystem::Install(*engine);

  GameObject* Box(Vec2 at, Vec2 size, bool dynamic) {
    GameObject* go = engine->CreateObject("box");
    go->transform()->SetPosition(at);
    if (dynamic) go->AddComponent<td::Rigidbody2D>();
    go->AddComponent<td::BoxCollider2D>()->size = size;
    return go;
  }
  void Settle(int frames) {
    for (int i = 0; i < frames; ++i) engine->Frame(1.0 / 60.0);
  }
};

// 200 dynamic boxes standing in 20 columns on one ground (sleeping is off, so all stay awake).
void BM_Step200BoxesOnGround(benchmark::State& state) {
  World w;
  w.Box({0, -0.5f}, {60, 1}, false);
  for (int i = 0; i < 200; ++i) w.Box({(i % 20) * 1.5f - 15.0f, 0.5f + (i / 20) * 1.05f}, {1, 1}, true);
  w.Settle(180);
  for (auto _ : state) w.physics->FixedStep(Engine::kFixedStep);
  state.counters["bodies"] = w.physics->world().GetBodyCount();
}
BENCHMARK(BM_Step200BoxesOnGround)->Unit(benchmark::kMicrosecond);

// A level-like world: many static pieces (tiles, coins, sensors) and a few moving bodies; shows
// what keeping the static colliders in step costs.
void BM_Step1000StaticPieces20Bodies(benchmark::State& state) {
  World w;
  for (int i = 0; i < 1000; ++i) w.Box({(i % 100) * 1.0f, (i / 100) * 6.0f}, {1, 1}, false);
  for (int i = 0; i < 20; ++i) w.Box({i * 5.0f + 0.5f, 2.0f}, {0.8f, 0.8f}, true);
  w.Settle(120);
  for (auto _ : state) w.physics->FixedStep(Engine::kFixedStep);
}
BENCHMARK(BM_Step1000StaticPieces20Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
