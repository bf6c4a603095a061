#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Fields.h"

class b2Fixture;

namespace td {

class PhysicsSystem;
class Rigidbody2D;
struct ColliderRecord;

// A collision shape. On an object with a Rigidbody2D (or below one) it is a fixture of that
// body; with none above it, it is static: a fixture of the world's shared static body, and of a
// static body of its own once it has moved. Disabling it, or deactivating its object, takes it
// out of the world at the next step; enabling puts it back.
class Collider2D : public Component {
  TD_COMPONENT(Collider2D)
  Watched<Vec2> offset;  // in the object's local space
  Watched<bool> isTrigger = false;
  Watched<float> friction = 0.4f;
  Watched<float> bounciness = 0.0f;
  // Solid only from above: bodies pass up (and sideways) through it and land on its top.
  Watched<bool> oneWay = false;

  ~Collider2D() override;

  // The body this collider belongs to: the nearest Rigidbody2D on this object or above it.
  Rigidbody2D* attachedRigidbody() const;
  b2Fixture* fixture() const;

  struct Shape {
    bool circle = false;
    Vec2 size;                 // box
    float radius = 0;          // circle
    std::vector<Vec2> points;  // edges: a chain of points, closed when `loop`
    bool loop = false;
    bool operator==(const Shape&) const = default;
  };
  virtual Shape shape() const = 0;
  // Whether `shape()` would still equal `s`, a shape this collider gave earlier, without
  // building it: only what its kind reads is compared (checked every step, so not virtual).
  bool ShapeIs(const Shape& s) const;

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  enum class Kind : unsigned char { Box, Circle, Edge };
  explicit Collider2D(Kind kind);
  // A setting of this kind of collider, heard like the common ones.
  template <class T>
  void Own(Watched<T>& setting) {
    setting.Own(&heard_);
  }

  template <class T>
  static void DescribeCommon(Fields<T>& f) {
    f.field("offset", &Collider2D::offset)
        .field("isTrigger", &Collider2D::isTrigger)
        .field("friction", &Collider2D::friction)
        .field("bounciness", &Collider2D::bounciness)
        .field("oneWay", &Collider2D::oneWay);
  }

 private:
  friend class PhysicsSystem;
  void Join();
  // Hears its settings written (a member, not a base: a second base slows every dynamic_cast
  // that looks for a component).
  struct Heard final : SettingOwner {
    explicit Heard(Collider2D* o) : of(o) {}
    void SettingChanged() override;
    Collider2D* of;
  } heard_{this};
  const Kind kind_;
  PhysicsSystem* system_ = nullptr;
  ColliderRecord* sim_ = nullptr;  // the system's bookkeeping of this collider, while joined

  static std::uint64_t Bits(float a, float b) {
    const float pair[2] = {a, b};
    std::uint64_t v;
    std::memcpy(&v, pair, sizeof v);
    return v;
  }
  std::uint64_t ShapeBits() const;  // boxes and circles; edges compare their points
};

class BoxCollider2D : public Collider2D {
  TD_COMPONENT(BoxCollider2D)
  Watched<Vec2> size = Vec2{1, 1};
  BoxCollider2D() : Collider2D(Kind::Box) { Own(size); }
  static void Describe(Fields<BoxCollider2D>& f) {
    DescribeCommon(f);
    f.field("size", &BoxCollider2D::size).range(0, 1e4);
  }
  Shape shape() const override { return Shape{false, size, 0, {}, false}; }
  bool Is(const Shape& s) const { return s.size.x == size->x && s.size.y == size->y; }
};

class CircleCollider2D : public Collider2D {
  TD_COMPONENT(CircleCollider2D)
  Watched<float> radius = 0.5f;
  CircleCollider2D() : Collider2D(Kind::Circle) { Own(radius); }
  static void Describe(Fields<CircleCollider2D>& f) {
    DescribeCommon(f);
    f.field("radius", &CircleCollider2D::radius).range(0, 1e4);
  }
  Shape shape() const override { return Shape{true, {}, radius, {}, false}; }
  bool Is(const Shape& s) const { return s.radius == radius; }
};

// Ground of any outline (slopes): a chain of edges through `points` (local space). A loop is
// solid from outside, an open chain from above (whichever way the points were drawn).
class EdgeCollider2D : public Collider2D {
  TD_COMPONENT(EdgeCollider2D)
  Watched<std::vector<Vec2>> points = std::vector<Vec2>{{-0.5f, 0}, {0.5f, 0}};
  Watched<bool> loop = false;
  EdgeCollider2D() : Collider2D(Kind::Edge) {
    Own(points);
    Own(loop);
  }
  static void Describe(Fields<EdgeCollider2D>& f) {
    DescribeCommon(f);
    f.field("points", &EdgeCollider2D::points).field("loop", &EdgeCollider2D::loop);
  }
  Shape shape() const override {
    Shape s;
    s.points = points;
    s.loop = loop;
    return s;
  }
  bool Is(const Shape& s) const { return s.loop == loop && s.points == points.get(); }
};

inline std::uint64_t Collider2D::ShapeBits() const {
  switch (kind_) {
    case Kind::Box: {
      const Vec2 size = static_cast<const BoxCollider2D*>(this)->size;
      return Bits(size.x, size.y);
    }
    case Kind::Circle: return Bits(static_cast<const CircleCollider2D*>(this)->radius, 0);
    default: return 0;
  }
}

inline bool Collider2D::ShapeIs(const Shape& s) const {
  switch (kind_) {
    case Kind::Box: return static_cast<const BoxCollider2D*>(this)->Is(s);
    case Kind::Circle: return static_cast<const CircleCollider2D*>(this)->Is(s);
    default: return static_cast<const EdgeCollider2D*>(this)->Is(s);
  }
}

}  // namespace td
