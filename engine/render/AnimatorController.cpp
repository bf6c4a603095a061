/*
 * Turns the JSON text of an animation controller into a checked in-memory object in which names
 * have been replaced by indices. Get is the way in for users: it goes to the engine's sprite
 * library or to Load, which reads and parses the text and hands the document to Parse. Parse runs
 * the Read helpers in dependency order: parameters and clips come first, then states, whose
 * conditions and clip names look those up, then the any-state list and the entry. The first fault
 * throws and the half-built controller is dropped, so a returned one has valid state, clip and
 * parameter indices, which Animator uses unchecked.
 */
#include "engine/render/AnimatorController.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"

namespace td {
namespace {

using Json = nlohmann::json;

// Borrows the file name by reference, so a Reader must not outlive the string it was made from.
// Fail never returns, which lets the helpers below use a value right after its check without an
// else branch.
struct Reader {
  const std::string& file;
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + what);
  }
  // The caller must have checked that `o` is an object, because key() on an iterator throws for
  // other JSON kinds. Refusing unknown keys turns a misspelt optional key, such as "exittime",
  // into an error instead of a silently used default.
  void OnlyKeys(const Json& o, std::initializer_list<const char*> keys, const std::string& where) const {
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(where, "unknown key '" + it.key() + "'");
    }
  }
};

// A number written as 3.0 counts as whole and 2.5 does not. The 2e9 limit on the floating form
// sits below the int maximum of 2147483647, so the later cast of such a value stays in range.
bool IsWhole(const Json& v) {
  return v.is_number_integer() || v.is_number_unsigned() ||
         (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>() && std::fabs(v.get<double>()) < 2e9);
}

}  // namespace

// The parameter's current value stands on the left: {"param": "State", "greater": 2} holds for 3
// but not for 2. Bools arrive here as 0 or 1.
bool AnimCondition::Holds(int v) const {
  switch (op) {
    case Op::Equals: return v == value;
    case Op::NotEquals: return v != value;
    case Op::Greater: return v > value;
    case Op::Less: return v < value;
  }
  return false;
}

// The index returned is stored in conditions and also addresses Animator's own value list, so
// `params` must not be reordered once conditions have been read.
int AnimatorController::ParamIndex(const std::string& n) const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::StateIndex(const std::string& n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace {

// The object iterates in key order, not file order, so indices follow the sorted names. Without a
// "parameters" key the list stays empty, and any condition then fails as naming an unknown
// parameter.
void ReadParameters(const Reader& r, const Json& doc, AnimatorController& c) {
  if (!doc.contains("parameters")) return;
  const Json& ps = doc["parameters"];
  if (!ps.is_object()) r.Fail("parameters", "must be an object of name: default value");
  for (auto it = ps.begin(); it != ps.end(); ++it) {
    AnimParam p;
    p.name = it.key();
    if (it.value().is_boolean()) {
      p.isBool = true;
      p.defaultValue = it.value().get<bool>() ? 1 : 0;
    } else if (IsWhole(it.value())) {
      p.defaultValue = static_cast<int>(it.value().get<double>());
    } else {
      r.Fail("parameter '" + p.name + "'", "default must be an integer or true/false");
    }
    c.params.push_back(p);
  }
}

AnimClip ReadClip(const Reader& r, const std::string& name, const Json& cj) {
  const std::string where = "clip '" + name + "'";
  if (!cj.is_object()) r.Fail(where, "must be an object with \"frames\"");
  r.OnlyKeys(cj, {"frames", "fps", "loop"}, where);
  AnimClip clip;
  clip.name = name;
  // An empty list has to be refused here: Animator::Show takes the frame number modulo the frame
  // count and indexes the list with the result.
  if (!cj.contains("frames") || !cj["frames"].is_array() || cj["frames"].empty())
    r.Fail(where, "\"frames\" must be a list of sprite names");
  for (const Json& f : cj["frames"]) {
    if (!f.is_string() || f.get<std::string>().empty()) r.Fail(where, "\"frames\" must be a list of sprite names");
    if (!SpriteNameKnown(f.get<std::string>())) r.Fail(where, UnknownSpriteText(f.get<std::string>()));
    clip.frames.push_back(f.get<std::string>());
  }
  if (cj.contains("fps")) {
    // Tested as float because that is how it is stored: 1e-60 is above 0 as a double but becomes 0
    // as a float, and Duration divides by it. Two frames at 10 fps last 0.2 seconds.
    if (!cj["fps"].is_number() || !(cj["fps"].get<float>() > 0) || !std::isfinite(cj["fps"].get<float>()))
      r.Fail(where, "\"fps\" must be a number above 0");
    clip.fps = cj["fps"].get<float>();
  }
  if (cj.contains("loop")) {
    if (!cj["loop"].is_boolean()) r.Fail(where, "\"loop\" must be true or false");
    clip.loop = cj["loop"].get<bool>();
  }
  return clip;
}

void ReadClips(const Reader& r, const Json& doc, AnimatorController& c) {
  if (!doc.contains("clips") || !doc["clips"].is_object() || doc["clips"].empty()) r.Fail("clips", "needs at least one clip");
  for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) c.clips.push_back(ReadClip(r, it.key(), it.value()));
}

int ClipIndex(const AnimatorController& c, const std::string& n) {
  for (size_t i = 0; i < c.clips.size(); ++i)
    if (c.clips[i].name == n) return static_cast<int>(i);
  return -1;
}

// {"param": NAME, OP: VALUE} with exactly one of the four comparisons, of the parameter's kind.
AnimCondition ReadCondition(const Reader& r, const Json& w, const std::string& tw, const AnimatorController& c) {
  if (!w.is_object() || !w.contains("param") || !w["param"].is_string()) r.Fail(tw, "a condition needs \"param\"");
  const std::string pn = w["param"].get<std::string>();
  AnimCondition cond;
  cond.param = c.ParamIndex(pn);
  if (cond.param < 0) r.Fail(tw, "unknown parameter '" + pn + "'");
  const AnimParam& p = c.params[static_cast<size_t>(cond.param)];
  int ops = 0;
  static const std::pair<const char*, AnimCondition::Op> kOps[] = {{"equals", AnimCondition::Op::Equals},
                                                                   {"notEquals", AnimCondition::Op::NotEquals},
                                                                   {"greater", AnimCondition::Op::Greater},
                                                                   {"less", AnimCondition::Op::Less}};
  // Walks every key of the condition so that unknown ones are reported and the comparisons can be
  // counted in `ops`.
  for (auto k = w.begin(); k != w.end(); ++k) {
    if (k.key() == "param") continue;
    bool known = false;
    for (const auto& [opName, op] : kOps) {
      if (k.key() != opName) continue;
      known = true;
      ++ops;
      cond.op = op;
      const Json& v = k.value();
      if (p.isBool) {
        // Bools are held as 0 and 1, so an ordering test would work numerically; it is refused to
        // keep the file's meaning plain.
        if (op == AnimCondition::Op::Greater || op == AnimCondition::Op::Less)
          r.Fail(tw, "parameter '" + pn + "' is a bool: use equals or notEquals");
        if (!v.is_boolean()) r.Fail(tw, "parameter '" + pn + "' is a bool: compare it with true or false");
        cond.value = v.get<bool>() ? 1 : 0;
      } else {
        if (!IsWhole(v)) r.Fail(tw, "parameter '" + pn + "' is an integer: compare it with a whole number");
        cond.value = static_cast<int>(v.get<double>());
      }
    }
    if (!known) r.Fail(tw, "unknown key '" + k.key() + "' in a condition");
  }
  // Zero comparisons would leave the default, equals 0, in force, and with two only the last one
  // read would survive. A range such as 1 < State < 5 is written as two entries in "when", since
  // all of those must hold.
  if (ops != 1) r.Fail(tw, "a condition needs exactly one of equals, notEquals, greater, less");
  return cond;
}

// With neither "when" nor "exitTime" the result has no conditions, and Animator treats it as ready
// at once.
AnimTransition ReadTransition(const Reader& r, const Json& t, const std::string& tw, const AnimatorController& c) {
  if (!t.is_object()) r.Fail(tw, "must be an object with \"to\"");
  r.OnlyKeys(t, {"to", "when", "exitTime"}, tw);
  AnimTransition tr;
  if (!t.contains("to") || !t["to"].is_string()) r.Fail(tw, "\"to\" must name a state");
  tr.to = c.StateIndex(t["to"].get<std::string>());
  if (tr.to < 0) r.Fail(tw, "no state named '" + t["to"].get<std::string>() + "'");
  if (t.contains("exitTime")) {
    if (!t["exitTime"].is_boolean()) r.Fail(tw, "\"exitTime\" must be true or false");
    tr.exitTime = t["exitTime"].get<bool>();
  }
  if (t.contains("when")) {
    if (!t["when"].is_array()) r.Fail(tw, "\"when\" must be a list of conditions");
    for (const Json& w : t["when"]) tr.when.push_back(ReadCondition(r, w, tw, c));
  }
  return tr;
}

// List order is kept and matters, because Animator takes the first ready transition. `out` may be
// a list inside `c`: appending to it leaves the state names and parameters being looked up
// untouched. Messages count transitions from 1.
void ReadTransitions(const Reader& r, const Json& list, const std::string& where, const AnimatorController& c,
                     std::vector<AnimTransition>& out) {
  if (!list.is_array()) r.Fail(where, "transitions must be a list");
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(ReadTransition(r, list[i], where + ", transition " + std::to_string(i + 1), c));
}

void ReadStates(const Reader& r, const Json& doc, AnimatorController& c) {
  if (!doc.contains("states") || !doc["states"].is_object() || doc["states"].empty())
    r.Fail("states", "needs at least one state");
  // Names first, so transitions may point at states defined later.
  for (auto it = doc["states"].begin(); it != doc["states"].end(); ++it) {
    AnimState s;
    s.name = it.key();
    c.states.push_back(s);
  }
  // Both passes walk the same unchanged object, so `si` stays in step with the entries added
  // above. `states` no longer grows from here on, which keeps the reference `s` valid while its
  // transitions are filled in.
  size_t si = 0;
  for (auto it = doc["states"].begin(); it != doc["states"].end(); ++it, ++si) {
    const std::string where = "state '" + it.key() + "'";
    const Json& sj = it.value();
    if (!sj.is_object()) r.Fail(where, "must be an object with \"clip\"");
    r.OnlyKeys(sj, {"clip", "transitions"}, where);
    if (!sj.contains("clip") || !sj["clip"].is_string()) r.Fail(where, "\"clip\" must name a clip");
    AnimState& s = c.states[si];
    s.clip = ClipIndex(c, sj["clip"].get<std::string>());
    if (s.clip < 0) r.Fail(where, "no clip named '" + sj["clip"].get<std::string>() + "'");
    if (sj.contains("transitions")) ReadTransitions(r, sj["transitions"], where, c, s.transitions);
  }
}

// A lone state needs no "entry", since the default index 0 already means it. With several, index 0
// would just be the first name in sorted order, so the file has to choose.
void ReadEntry(const Reader& r, const Json& doc, AnimatorController& c) {
  if (doc.contains("entry")) {
    if (!doc["entry"].is_string()) r.Fail("entry", "must name a state");
    c.entry = c.StateIndex(doc["entry"].get<std::string>());
    if (c.entry < 0) r.Fail("entry", "no state named '" + doc["entry"].get<std::string>() + "'");
  } else if (c.states.size() > 1) {
    r.Fail("entry", "a controller with several states must name its \"entry\" state");
  }
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const Json& doc, const std::string& name, const std::string& file) {
  Reader r{file};
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  c->file = file;
  // Must come before OnlyKeys, which needs an object to walk.
  if (!doc.is_object()) r.Fail("", "an animation controller must be a JSON object");
  r.OnlyKeys(doc, {"parameters", "clips", "states", "entry", "anyState"}, "");
  ReadParameters(r, doc, *c);
  ReadClips(r, doc, *c);
  ReadStates(r, doc, *c);
  // Read after the states because each "to" is resolved against their names.
  if (doc.contains("anyState")) ReadTransitions(r, doc["anyState"], "anyState", *c, c->anyState);
  ReadEntry(r, doc, *c);
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(Engine& engine, const std::string& name) {
  // The name becomes part of a path, so separators and ".." are refused and the file is looked for
  // directly in animations/. This also rules out a name like "a..b".
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    throw std::runtime_error("bad animation controller name '" + name + "'");
  const std::string rel = "animations/" + name + ".json";
  const std::string file = engine.AssetsDir() + rel;
  if (!engine.AssetExists(rel)) throw std::runtime_error(file + ": animation controller '" + name + "' not found");
  Json doc;
  // Only JSON errors are reworded with the file name; other exceptions from reading the text pass
  // through unchanged. Parse stays outside the try because its own messages already begin with the
  // file.
  try {
    doc = Json::parse(engine.ReadAssetText(rel));
  } catch (const Json::exception& e) {
    throw std::runtime_error(file + ": not valid JSON: " + e.what());
  }
  return Parse(doc, name, file);
}

// Without a library every call parses again and returns a separate object. Warnings already given
// are remembered inside the object, so each such copy can give them anew.
std::shared_ptr<const AnimatorController> AnimatorController::Get(Engine& engine, const std::string& name) {
  if (auto* lib = engine.GetSystem<SpriteLibrary>()) return lib->Controller(engine, name);
  return Load(engine, name);
}

}  // namespace td
