/*
 * Turns JSON values into typed fields and looks up component types, their fields and their methods
 * by name. Each reader checks the kind of value before storing it and reports a bad one by
 * throwing FieldError, whose text reaches whoever wrote the file. Decimal numbers pass through
 * CheckedNumber, so one limit covers floats, vectors and colour lists. Object references can't be
 * resolved while their file is still being read, so their reader leaves a fix-up with the
 * LoadContext. The type registry is one map shared by the whole process, and a type can be found
 * only after Add has been called for it.
 */
#include "engine/core/Fields.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

#include <cmath>
#include <limits>
#include <map>

namespace td {

const char* JsonKindName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "number";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "list";
    case Json::value_t::object: return "object";
    default: return "value";
  }
}

void FieldTraits<int>::Read(int& v, const Json& j, LoadContext&) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Unsigned values are compared as unsigned: 18446744073709551615 turned into a long long would
    // be -1 and pass as a valid int.
    if (j.is_number_unsigned()
            ? j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max())
            : (j.get<long long>() < std::numeric_limits<int>::min() || j.get<long long>() > std::numeric_limits<int>::max()))
      throw FieldError("integer out of range");
    v = static_cast<int>(j.get<long long>());
    return;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // A whole float such as 2.0 is taken as 2, while 2.5 is refused. The size test must come
    // before the cast, since converting a double that doesn't fit an int is undefined.
    if (std::floor(d) == d && std::fabs(d) <= std::numeric_limits<int>::max()) {
      v = static_cast<int>(d);
      return;
    }
    throw FieldError("expected int, got a fraction");
  }
  throw FieldError(std::string("expected int, got ") + JsonKindName(j));
}

namespace {
std::string Shown(double d) {
  std::ostringstream s;
  s << d;
  return s.str();
}

float Number(const Json& j, const char* what) {
  // `what` is the shape the caller was reading, so the message shows the expected form as well as
  // the kind found.
  if (!j.is_number()) throw FieldError(std::string("expected ") + what + ", got a list holding " + JsonKindName(j));
  return static_cast<float>(CheckedNumber(j));
}
}  // namespace

double CheckedNumber(const Json& j, double lo, double hi) {
  const double d = j.get<double>();
  // Must precede the range test: NaN compares false with both limits and would slip through it.
  if (!std::isfinite(d)) throw FieldError("number " + Shown(d) + " is not finite");
  if (d < lo || d > hi) throw FieldError("number " + Shown(d) + " is out of range (" + Shown(lo) + " to " + Shown(hi) + ")");
  return d;
}

void CheckRange(const Json& j, double lo, double hi) {
  // Looks one level deep only. Values of the wrong kind pass here because the field's own reader,
  // which Fields::range runs next, refuses them.
  if (j.is_number()) {
    CheckedNumber(j, lo, hi);
  } else if (j.is_array() || j.is_object()) {  // [x, y] or {"x": ..}
    for (const Json& e : j)
      if (e.is_number()) CheckedNumber(e, lo, hi);
  }
}

namespace {
// {"x": 1}: the members named are set, the others keep what the template or the component gave.
template <class V>
void ReadMembers(V& v, const Json& j, const char* shape, std::initializer_list<std::pair<const char*, float V::*>> members) {
  // Walks the file's keys rather than the known members, so a misspelt key is an error instead of
  // being ignored. Members set before a throw stay set.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const auto& [key, member] : members)
      if (it.key() == key) {
        if (!it.value().is_number())
          throw FieldError("member '" + it.key() + "' of " + shape + " must be a number, got " + JsonKindName(it.value()));
        v.*member = Number(it.value(), shape);
        known = true;
      }
    if (!known) throw FieldError("unknown member '" + it.key() + "' of " + shape);
  }
}
}  // namespace

void FieldTraits<Vec2>::Read(Vec2& v, const Json& j, LoadContext&) {
  if (j.is_object()) return ReadMembers(v, j, "[x, y]", {{"x", &Vec2::x}, {"y", &Vec2::y}});
  if (!j.is_array() || j.size() != 2) throw FieldError("expected [x, y]");
  // Both numbers are read before v is assigned, so a bad element leaves the old value whole.
  v = {Number(j[0], "[x, y]"), Number(j[1], "[x, y]")};
}

void FieldTraits<Vec3>::Read(Vec3& v, const Json& j, LoadContext&) {
  if (j.is_object()) return ReadMembers(v, j, "[x, y, z]", {{"x", &Vec3::x}, {"y", &Vec3::y}, {"z", &Vec3::z}});
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) throw FieldError("expected [x, y] or [x, y, z]");
  // A two-number list sets z to 0, unlike the object form: with z at 5, [1, 2] gives z = 0 but
  // {"x": 1} keeps 5.
  v = {Number(j[0], "[x, y, z]"), Number(j[1], "[x, y, z]"), j.size() == 3 ? Number(j[2], "[x, y, z]") : 0.0f};
}

std::optional<std::array<uint8_t, 4>> ParseHexColour(std::string_view s, HexAlpha alpha) {
  // The length test comes first, so s[0] is never read from an empty text.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  std::array<uint8_t, 4> bytes{0, 0, 0, 255};
  const size_t written = (s.size() - 1) / 2;
  for (size_t i = 0; i < written; ++i) {
    int n = 0;
    for (const char ch : s.substr(1 + 2 * i, 2)) {
      const int d = (ch >= '0' && ch <= '9')   ? ch - '0'
                    : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                    : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                               : -1;
      if (d < 0) return std::nullopt;
      // Two digits make one byte: "8f" gives 8 * 16 + 15 = 143.
      n = n * 16 + d;
    }
    // With alpha first, the written channels run a, r, g, b.
    const size_t channel = alpha == HexAlpha::First && written == 4 ? (i + 3) % 4 : i;
    // "#80ff0000" with alpha first puts 0x80 in channel 3 (i = 0) and 0xff in channel 0 (i = 1): a
    // half-transparent red.
    bytes[channel] = static_cast<uint8_t>(n);
  }
  return bytes;
}

void FieldTraits<Color>::Read(Color& v, const Json& j, LoadContext&) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    v = {Number(j[0], "colour"), Number(j[1], "colour"), Number(j[2], "colour"), j.size() == 4 ? Number(j[3], "colour") : 1.0f};
    return;
  }
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    const auto c = ParseHexColour(s, HexAlpha::Last);
    if (!c) throw FieldError("bad colour '" + s + "'");
    // Hex channels are scaled to 0..1, so 128 becomes about 0.502; numbers in a list are stored
    // unscaled.
    auto unit = [](uint8_t n) { return static_cast<float>(n) / 255.0f; };
    v = {unit((*c)[0]), unit((*c)[1]), unit((*c)[2]), unit((*c)[3])};
    return;
  }
  throw FieldError("expected a colour ([r, g, b, a] or \"#rrggbb\")");
}

void FieldTraits<Ref<GameObject>>::Read(Ref<GameObject>& v, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError(std::string("expected an object path, got ") + JsonKindName(j));
  const std::string path = j.get<std::string>();
  // The fix-up writes through this address and uses ctx by reference, so the field must not move
  // and ctx must still exist when it runs. The path is copied and doesn't depend on the JSON.
  Ref<GameObject>* slot = &v;
  ctx.Defer([slot, path, &ctx] {
    GameObject* go = ctx.ResolvePath(path);
    if (!go) throw FieldError("no object at path '" + path + "'");
    *slot = go;
  });
}

Json FieldTraits<Ref<GameObject>>::Write(const Ref<GameObject>& v) {
  GameObject* g = v.Get();
  // No object is written as null, which Read turns back into an empty reference.
  return g ? Json(g->Path()) : Json();
}

void SplitComponentPath(const std::string& s, std::string& path, std::string& typeName) {
  // Splits at the last colon: "A:B:Type" gives path "A:B" and type "Type". Without a colon the
  // type name is empty, which FindComponentForRef takes as no restriction.
  const size_t colon = s.rfind(':');
  if (colon == std::string::npos) {
    path = s;
    typeName.clear();
  } else {
    path = s.substr(0, colon);
    typeName = s.substr(colon + 1);
  }
}

Component* FindComponentForRef(GameObject* go, const std::string& typeName, const std::function<bool(Component*)>& accepts) {
  for (auto& c : go->components()) {
    if (!typeName.empty() && c->Type().name != typeName) continue;
    // A matching name isn't enough; the field's own type must accept the component too. The first
    // that fits, in the object's component order, wins.
    if (accepts(c.get())) return c.get();
  }
  return nullptr;
}

const FieldDesc* TypeInfo::FindField(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodDesc* TypeInfo::FindMethod(const std::string& n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

namespace {
std::map<std::string, const TypeInfo*>& Registry() {
  // Built on first use, so a type can be added however early the call comes.
  static std::map<std::string, const TypeInfo*> r;
  return r;
}
}  // namespace

// Keeps the address, not a copy, so info must outlive the registry's use of it, as the static in
// TypeOf does. A second type of the same name replaces the first.
void TypeRegistry::Add(const TypeInfo& info) { Registry()[info.name] = &info; }

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() {
  std::vector<std::string> out;
  // Names come out sorted, in the map's key order, not in order of registration.
  for (auto& [k, v] : Registry()) out.push_back(k);
  return out;
}

}  // namespace td
