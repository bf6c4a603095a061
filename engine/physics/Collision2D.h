#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace td {

class GameObject;
class Transform;
class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
  Vec2 point;   // world position
  Vec2 normal;  // unit, pointing from the other collider toward this one
};

// What one side of a solid contact learns about the other side. The pointers are valid for the
// duration of the call only.
struct Collision2D {
  GameObject* gameObject = nullptr;      // the other collider's object
  Collider2D* collider = nullptr;        // the other collider
  Rigidbody2D* rigidbody = nullptr;      // the other collider's body; null when it has none
  Transform* transform = nullptr;        // the other collider's object's transform
  Collider2D* ownCollider = nullptr;     // this side's collider in the pair
  Rigidbody2D* ownRigidbody = nullptr;   // this side's body, may be null
  Vec2 relativeVelocity;                 // the other body's velocity minus this one's, when the contact changed
  std::vector<ContactPoint2D> contacts;  // empty for an exit and for trigger pairs

  const std::string& tag() const;
  bool CompareTag(const std::string& t) const { return tag() == t; }
  int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace td
