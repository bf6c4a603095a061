#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/physics/Physics.h"

namespace td::testing {

// Writes down every contact call it receives, as "enter other/tag", "exit other",
// "trigger enter other", "trigger exit other".
class ContactLog : public Behaviour {
  TD_COMPONENT(ContactLog)
  std::vector<std::string> events;
  std::vector<Collision2D> enters;  // their pointers are only good while the objects live
  Collider2D* lastTrigger = nullptr;
  void OnCollisionEnter2D(const Collision2D& c) override {
    events.push_back("enter " + c.gameObject->name + "/" + c.tag());
    enters.push_back(c);
  }
  void OnCollisionExit2D(const Collision2D& c) override { events.push_back("exit " + c.gameObject->name); }
  void OnTriggerEnter2D(Collider2D* other) override {
    events.push_back("trigger enter " + other->gameObject()->name);
    lastTrigger = other;
  }
  void OnTriggerExit2D(Collider2D* other) override { events.push_back("trigger exit " + other->gameObject()->name); }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
};

using Events = std::vector<std::string>;

class PhysicsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    physics = PhysicsSystem::Install(*engine);
  }

  // A box object: with a body of the given type, or a collider alone (a static body of its own).
  GameObject* Box(const std::string& name, Vec2 pos, Vec2 size, std::optional<RigidbodyType2D> body, bool trigger = false,
                  Transform* parent = nullptr) {
    GameObject* go = engine->CreateObject(name, parent);
    go->transform()->SetPosition(pos);
    if (body) go->AddComponent<Rigidbody2D>()->bodyType = *body;
    auto* box = go->AddComponent<BoxCollider2D>();
    box->size = size;
    box->isTrigger = trigger;
    go->AddComponent<ContactLog>();
    return go;
  }
  GameObject* Ground(Vec2 pos = {0, 0}, Vec2 size = {20, 1}) {
    GameObject* g = Box("ground", pos, size, std::nullopt);
    g->tag = "Ground";
    return g;
  }
  static ContactLog* LogOf(GameObject* go) { return go->GetComponent<ContactLog>(); }
  static Rigidbody2D* Rb(GameObject* go) { return go->GetComponent<Rigidbody2D>(); }
  static Vec2 Pos(GameObject* go) { return go->transform()->position().xy(); }

  PhysicsSystem* physics = nullptr;
};

}  // namespace td::testing
