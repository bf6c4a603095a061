#pragma once
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace td {

using Json = nlohmann::json;

// A setting that cannot be read: `field` is the dotted field name inside its component.
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& what, std::string field = {}) : std::runtime_error(what), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// What a field reader needs besides the value: references are resolved once every object
// of the file exists, so they are handed in as deferred fix-ups.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual void Defer(std::function<void()> fixup) = 0;
  // An object by path ("Canvas/Score", "." for the scope's root); nullptr when there is none.
  virtual GameObject* ResolvePath(const std::string& path) = 0;
};

// For values that may hold no references (object settings, operation arguments).
class NoReferences : public LoadContext {
 public:
  explicit NoReferences(const char* why) : why_(why) {}
  void Defer(std::function<void()>) override { throw FieldError(why_); }
  GameObject* ResolvePath(const std::string&) override { return nullptr; }

 private:
  const char* why_;
};

template <class V, class Enable = void>
struct FieldTraits;  // specialised per value type

struct FieldDesc {
  std::string name;
  std::string typeName;
  std::function<void(void*, const Json&, LoadContext&)> read;
  std::function<Json(const void*)> write;
  std::function<void(void*)> label;  // names handle fields after their field, for error messages
  bool state = false;                // what the object keeps while it plays, not a setting to offer a designer
};

// An operation a scene may bind to (button actions): no argument, or one int/float/bool/string.
struct MethodDesc {
  std::string name;
  std::string argType;  // empty when the operation takes no argument
  std::function<void(void*, const Json&)> call;
};

const char* JsonKindName(const Json& j);

// Every number a scene, template or map sets must be finite and no larger than this: beyond
// it the physics world breaks (Box2D asserts on overflowing bounds).
constexpr double kMaxSceneNumber = 1e6;
// The number j holds, refused (FieldError) when not finite or outside [lo, hi].
double CheckedNumber(const Json& j, double lo = -kMaxSceneNumber, double hi = kMaxSceneNumber);
// Checks a number, or every number of a list, against [lo, hi]; other values pass.
void CheckRange(const Json& j, double lo, double hi);

template <class Owner>
class Fields {
 public:
  template <class V, class C>
  Fields& field(const char* name, V C::*member) {
    static_assert(std::is_base_of_v<C, Owner> || std::is_same_v<C, Owner>);
    fields.push_back(FieldDesc{name,
                               FieldTraits<V>::Name(),
                               [member, name](void* o, const Json& j, LoadContext& ctx) {
                                 V& slot = static_cast<Owner*>(o)->*member;
                                 FieldTraits<V>::Read(slot, j, ctx);
                                 if constexpr (requires { slot.SetLabel(name); })
                                   slot.SetLabel(name);
                                 else
                                   (void)name;  // only a labelled field takes its name
                               },
                               [member](const void* o) { return FieldTraits<V>::Write(static_cast<const Owner*>(o)->*member); },
                               {},
                               false});
    if constexpr (requires(V v) { v.SetLabel(name); })
      fields.back().label = [member, name](void* o) { (static_cast<Owner*>(o)->*member).SetLabel(name); };
    return *this;
  }

  // Marks the last field as run-time state: files may still set it, editors do not offer it.
  Fields& state() {
    fields.back().state = true;
    return *this;
  }

  // Narrows the last field's numbers (each element of [x, y]) to [lo, hi].
  Fields& range(double lo, double hi) {
    auto inner = fields.back().read;
    fields.back().read = [inner, lo, hi](void* o, const Json& j, LoadContext& ctx) {
      CheckRange(j, lo, hi);
      inner(o, j, ctx);
    };
    return *this;
  }

  // Refuses the last field's value when test (given the scene's value) throws FieldError.
  Fields& check(std::function<void(const Json&)> test) {
    auto inner = fields.back().read;
    fields.back().read = [inner, test](void* o, const Json& j, LoadContext& ctx) {
      test(j);
      inner(o, j, ctx);
    };
    return *this;
  }

  template <class C>
  Fields& method(const char* name, void (C::*fn)()) {
    methods.push_back(MethodDesc{name, "", [fn](void* o, const Json&) { (static_cast<Owner*>(o)->*fn)(); }});
    return *this;
  }
  template <class C, class A>
  Fields& method(const char* name, void (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    methods.push_back(MethodDesc{name, FieldTraits<Arg>::Name(), [fn](void* o, const Json& j) {
                                   Arg a{};
                                   NoReferences ctx("references cannot be passed to an operation");
                                   FieldTraits<Arg>::Read(a, j, ctx);
                                   (static_cast<Owner*>(o)->*fn)(a);
                                 }});
    return *this;
  }

  std::vector<FieldDesc> fields;
  std::vector<MethodDesc> methods;
};

template <class T>
concept Described = requires(Fields<T>& f) {
  T::Describe(f);
};

class TypeInfo {
 public:
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // empty for types a scene cannot add
  std::function<void*(Component*)> self;               // from the base to the described type
  std::vector<FieldDesc> fields;
  std::vector<MethodDesc> methods;
  bool hasUpdate = true;  // overrides Update: only these are called every frame

  const FieldDesc* FindField(const std::string& n) const;
  const MethodDesc* FindMethod(const std::string& n) const;
};

template <class T>
TypeInfo MakeTypeInfo() {
  TypeInfo info;
  info.name = T::TypeName();
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> && !std::is_same_v<T, Transform>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  info.self = [](Component* c) { return static_cast<void*>(static_cast<T*>(c)); };
  // &T::Update names Component's own (empty) Update unless T or a base between overrides it.
  info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  if constexpr (Described<T>) {
    Fields<T> f;
    T::Describe(f);
    info.fields = std::move(f.fields);
    info.methods = std::move(f.methods);
  }
  return info;
}

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = MakeTypeInfo<T>();
  return info;
}

// Component types by name, for scene files. Filled by the explicit register_all() calls.
class TypeRegistry {
 public:
  static void Add(const TypeInfo& info);
  static const TypeInfo* Find(const std::string& name);
  static std::vector<std::string> Names();
};

template <class T>
void RegisterComponent() {
  TypeRegistry::Add(TypeOf<T>());
}

// Declares a component's type name and type information; put it first in the class body.
#define TD_COMPONENT(T)                        \
 public:                                       \
  static const char* TypeName() { return #T; } \
  const ::td::TypeInfo& Type() const override { return ::td::TypeOf<T>(); }

// ---- value types -------------------------------------------------------------------------

template <>
struct FieldTraits<bool> {
  static std::string Name() { return "bool"; }
  static void Read(bool& v, const Json& j, LoadContext&) {
    if (!j.is_boolean()) throw FieldError(std::string("expected bool, got ") + JsonKindName(j));
    v = j.get<bool>();
  }
  static Json Write(bool v) { return v; }
};

template <>
struct FieldTraits<int> {
  static std::string Name() { return "int"; }
  static void Read(int& v, const Json& j, LoadContext&);
  static Json Write(int v) { return v; }
};

template <>
struct FieldTraits<float> {
  static std::string Name() { return "number"; }
  static void Read(float& v, const Json& j, LoadContext&) {
    if (!j.is_number()) throw FieldError(std::string("expected number, got ") + JsonKindName(j));
    v = static_cast<float>(CheckedNumber(j));
  }
  static Json Write(float v) { return v; }
};

template <>
struct FieldTraits<double> {
  static std::string Name() { return "number"; }
  static void Read(double& v, const Json& j, LoadContext&) {
    if (!j.is_number()) throw FieldError(std::string("expected number, got ") + JsonKindName(j));
    v = CheckedNumber(j);
  }
  static Json Write(double v) { return v; }
};

template <>
struct FieldTraits<std::string> {
  static std::string Name() { return "string"; }
  static void Read(std::string& v, const Json& j, LoadContext&) {
    if (!j.is_string()) throw FieldError(std::string("expected string, got ") + JsonKindName(j));
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};

template <>
struct FieldTraits<Vec2> {
  static std::string Name() { return "[x, y]"; }
  static void Read(Vec2& v, const Json& j, LoadContext&);
  static Json Write(Vec2 v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldTraits<Vec3> {
  static std::string Name() { return "[x, y, z]"; }
  static void Read(Vec3& v, const Json& j, LoadContext&);
  static Json Write(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};

// A colour written in hex: "#rrggbb", or with alpha last ("#rrggbbaa", as scenes write it) or
// first ("#aarrggbb", as Tiled does). Its red, green, blue and alpha (0 to 255; alpha 255 when
// not written), or nothing when the text is no such colour.
enum class HexAlpha { Last, First };
std::optional<std::array<uint8_t, 4>> ParseHexColour(std::string_view text, HexAlpha alpha);

template <>
struct FieldTraits<Color> {
  static std::string Name() { return "colour ([r, g, b, a] or \"#rrggbb[aa]\")"; }
  static void Read(Color& v, const Json& j, LoadContext&);
  static Json Write(Color v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

// A value passed through as it is (an operation's argument bound in a scene).
template <>
struct FieldTraits<Json> {
  static std::string Name() { return "any value"; }
  static void Read(Json& v, const Json& j, LoadContext&) { v = j; }
  static Json Write(const Json& v) { return v; }
};

// The names an enumeration's values go by in scene and template files. Specialise it beside the
// enumeration to let files say "Static" rather than 2; numbers are read either way.
template <class E>
struct EnumNames {
  static constexpr std::array<std::pair<std::string_view, E>, 0> values{};
};

// Enumerations are stored by their number, and read by number or by name.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() {
    std::string names;
    for (const auto& [name, value] : EnumNames<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
    return names.empty() ? "int (enumeration)" : "int or one of " + names;
  }
  static void Read(E& v, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
      const std::string& given = j.get_ref<const std::string&>();
      for (const auto& [name, value] : EnumNames<E>::values)
        if (name == given) {
          v = value;
          return;
        }
      throw FieldError("'" + given + "' is not a name of this field's values (expected " + Name() + ")");
    }
    int n = 0;
    FieldTraits<int>::Read(n, j, ctx);
    // A named enumeration takes only its values' numbers: any other is no state the code knows.
    if (!EnumNames<E>::values.empty()) {
      std::string known;
      bool found = false;
      for (size_t i = 0; i < EnumNames<E>::values.size(); ++i) {
        const auto& [name, value] = EnumNames<E>::values[i];
        found = found || static_cast<int>(value) == n;
        known += std::string(i == 0 ? "" : i + 1 == EnumNames<E>::values.size() ? " or " : ", ") +
                 std::to_string(static_cast<int>(value)) + " (" + std::string(name) + ")";
      }
      if (!found) throw FieldError("expected " + known + ", got " + std::to_string(n));
    }
    v = static_cast<E>(n);
  }
  static Json Write(E v) { return static_cast<int>(v); }
};

template <class V>
struct FieldTraits<std::vector<V>> {
  static std::string Name() { return "list of " + FieldTraits<V>::Name(); }
  static void Read(std::vector<V>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) throw FieldError(std::string("expected a list, got ") + JsonKindName(j));
    // Sized first: deferred reference fix-ups keep addresses of the elements.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<V>::Read(v[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError(e.what(), "[" + std::to_string(i) + "]" + (e.field().empty() ? "" : "." + e.field()));
      }
    }
  }
  static Json Write(const std::vector<V>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldTraits<V>::Write(e));
    return a;
  }
};

// "path" to an object of the same file; null for none.
template <>
struct FieldTraits<Ref<GameObject>> {
  static std::string Name() { return "object path"; }
  static void Read(Ref<GameObject>& v, const Json& j, LoadContext& ctx);
  static Json Write(const Ref<GameObject>& v);
};

// Finds a component on an object by type name ("path:Type") or by the field's own type.
Component* FindComponentForRef(GameObject* go, const std::string& typeName, const std::function<bool(Component*)>& accepts);
void SplitComponentPath(const std::string& s, std::string& path, std::string& typeName);

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string Name() { return "component path (\"object/path\" or \"object/path:Type\")"; }
  static void Read(Ref<T>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) throw FieldError(std::string("expected a component path, got ") + JsonKindName(j));
    std::string path, typeName;
    SplitComponentPath(j.get<std::string>(), path, typeName);
    Ref<T>* slot = &v;
    ctx.Defer([slot, path, typeName, &ctx] {
      GameObject* go = ctx.ResolvePath(path);
      if (!go) throw FieldError("no object at path '" + path + "'");
      Component* c =
          FindComponentForRef(go, typeName, [](Component* candidate) { return dynamic_cast<T*>(candidate) != nullptr; });
      if (!c)
        throw FieldError("object '" + path + "' has no " + (typeName.empty() ? std::string(T::TypeName()) : typeName) +
                         " component" + (typeName.empty() ? "" : " of type " + std::string(T::TypeName())));
      *slot = dynamic_cast<T*>(c);
    });
  }
  static Json Write(const Ref<T>& v) {
    T* p = v.Get();
    if (!p) return nullptr;
    return p->gameObject()->Path() + ":" + p->Type().name;
  }
};

// Plain records with their own Describe table are read as nested objects.
template <class R>
struct FieldTraits<R, std::enable_if_t<Described<R> && !std::is_base_of_v<Component, R>>> {
  static std::string Name() { return "object"; }
  static const std::vector<FieldDesc>& Table() {
    static const std::vector<FieldDesc> table = [] {
      Fields<R> f;
      R::Describe(f);
      return std::move(f.fields);
    }();
    return table;
  }
  static void Read(R& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) throw FieldError(std::string("expected an object, got ") + JsonKindName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      const FieldDesc* fd = nullptr;
      for (const auto& d : Table())
        if (d.name == it.key()) fd = &d;
      if (!fd) throw FieldError("unknown field", it.key());
      try {
        fd->read(&v, it.value(), ctx);
      } catch (const FieldError& e) {
        throw FieldError(e.what(), it.key() + (e.field().empty() ? "" : "." + e.field()));
      }
    }
  }
  static Json Write(const R& v) {
    Json o = Json::object();
    for (const auto& d : Table()) o[d.name] = d.write(&v);
    return o;
  }
};

// ---- watched settings ------------------------------------------------------------------

template <class T>
struct FieldTraits<Watched<T>> {
  static std::string Name() { return FieldTraits<T>::Name(); }
  static void Read(Watched<T>& w, const Json& j, LoadContext& ctx) {
    T v = w.get();
    FieldTraits<T>::Read(v, j, ctx);
    w = v;
  }
  static Json Write(const Watched<T>& w) { return FieldTraits<T>::Write(w.get()); }
};

}  // namespace td
