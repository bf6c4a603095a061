/*
 * Turns scene and template JSON into dormant GameObject trees. BuildScene and BuildTemplate each
 * make one Builder, whose Entry, TemplateEntry and Children recurse through the entries while a
 * Scope records the object, component and field being read, for use in error texts. References
 * handed to Scope::Defer wait in a queue that RunFixups works through once the objects exist. With
 * a fault list set, Keep lets the loops skip a faulty part and go on; otherwise the SceneError
 * reaches the outer catch, which deletes the roots made so far.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace td {
namespace {

// Counts templates within templates, not children: Children passes the depth on unchanged and
// TemplateEntry adds one. Depths 0 to 15 pass, so a template that includes itself ends in an error
// instead of using up the stack.
constexpr int kMaxTemplateDepth = 16;
// Children within children: far deeper than any scene needs, well short of the stack's end.
constexpr int kMaxObjectNesting = 100;

// A static inside a function exists from its first use, so an importer can be set whatever the
// order in which files initialise. It is empty until SetMapImporter fills it.
SceneLoader::MapImporter& Importer() {
  static SceneLoader::MapImporter importer;
  return importer;
}

// Returns the pointer by reference so that CollectFaults can change it. The list belongs to the
// caller, and one setting serves every engine in the process.
std::vector<std::string>*& CollectedFaults() {
  static std::vector<std::string>* faults = nullptr;
  return faults;
}

// A map imported once and kept while its file's text stays the same, with the level bounds the
// import set. A path that might leave the assets folder is imported first, which refuses it.
const Json& KeptMapImport(Engine& engine, const std::string& map) {
  if (CollectedFaults()) {  // an import that left out faulty objects is no copy to keep
    Engine::KeptParse& kept = engine.Kept("map:" + map);
    // Drops the text and bounds of an earlier import, so this partial result is not taken later
    // for a whole import of that text.
    kept = {};
    return kept.doc = Importer()(engine, map);
  }
  std::optional<Json> checked;
  // When the importer accepts such a path after all, its result is held here: it rules out the
  // kept copy below and saves a second import.
  if (map.empty() || map.front() == '/' || map.find("..") != std::string::npos) checked = Importer()(engine, map);
  std::string text;
  try {
    text = engine.ReadAssetText(map);
  } catch (const std::exception&) {
    return engine.Kept("map:" + map).doc = Importer()(engine, map);  // names the fault
  }
  Engine::KeptParse& kept = engine.Kept("map:" + map);
  if (!kept.doc.is_null() && kept.text == text && !checked) {
    // The importer sets the engine's level bounds as it runs. A kept copy skips that step, so
    // without this line the bounds of the previous level would stay.
    engine.SetLevelBounds(kept.bounds);
    return kept.doc;
  }
  // Emptied first, so that an import that throws leaves a null doc, which the test above reads as
  // nothing kept. The text is stored only after the import has succeeded.
  kept = {};
  kept.doc = checked ? std::move(*checked) : Importer()(engine, map);
  kept.text = std::move(text);
  kept.bounds = engine.levelBounds();
  return kept.doc;
}

class Builder;

// Where a reference is looked up: the roots of a scene file, or the root of a template.
class Scope : public LoadContext {
 public:
  Scope(Builder& b, std::string file) : builder_(b), file_(std::move(file)) {}
  void Defer(std::function<void()> fixup) override;
  // Null when nothing matches. In a template, paths start below its root, and "" or "." is the
  // root itself; in a scene, the first part of the path names a root.
  GameObject* ResolvePath(const std::string& path) override {
    if (templateRoot_) {
      if (path.empty() || path == ".") return templateRoot_;
      Transform* t = templateRoot_->transform()->Find(path);
      return t ? t->gameObject() : nullptr;
    }
    // "Gate/Door" looks for a root "Gate" and then "Door" below it. With two roots named "Gate", a
    // root without that child is passed over for the next, while plain "Gate" gives the first one.
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (GameObject* r : roots_) {
      if (r->name != first) continue;
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
  }

  // Gives, for example, "a.json: object 'Gate/Door', component 'Mover', field 'speed'". Empty
  // parts are left out, so code that has finished with a component or field must clear it, or the
  // next fault is blamed on it.
  std::string Where() const {
    std::string w = file_;
    if (!object_.empty()) w += ": object '" + object_ + "'";
    if (!component_.empty()) w += ", component '" + component_ + "'";
    if (!field_.empty()) w += ", field '" + field_ + "'";
    return w;
  }

  const std::string& file() const { return file_; }
  std::vector<GameObject*> roots_;
  GameObject* templateRoot_ = nullptr;
  bool isTemplate = false;
  std::string object_, component_, field_;

 private:
  Builder& builder_;
  std::string file_;
};

class Builder {
 public:
  explicit Builder(Engine& e) : engine_(e) {}

  struct Fixup {
    std::function<void()> fn;
    std::string where;
  };
  std::vector<Fixup> fixups;
  std::vector<GameObject*> made;  // roots built so far, deleted on failure

  // Nested templates add scopes while the outer ones are still in use. Holding each by pointer
  // keeps its reference valid when the vector grows, and all of them live until the Builder goes,
  // after the fixups have run.
  Scope& NewScope(const std::string& file) {
    scopes_.push_back(std::make_unique<Scope>(*this, file));
    return *scopes_.back();
  }

  [[noreturn]] void Fail(const Scope& s, const std::string& msg) { throw SceneError(s.Where() + ": " + msg); }

  // While the checker collects faults: notes this one and lets the build go on without the part
  // at fault (true); otherwise the caller rethrows.
  bool Keep(const SceneError& se) const { return SceneLoader::Collect(std::string(se.what()) + placedBy); }
  std::string placedBy;  // " (placed by maps/NAME.tmj)" while the map's objects are built
  std::string noMapHint;  // said of a reference that finds nothing in a scene without a map

  // Builds one object with its components and children. `depth` counts the templates entered so
  // far, and `parentPath` is used only to name the object in errors.
  GameObject* Entry(const Json& e, Scope& scope, Transform* parent, const std::string& parentPath, int depth) {
    if (!e.is_object()) Fail(scope, "an object entry must be a JSON object");
    if (e.contains("template")) return TemplateEntry(e, scope, parent, parentPath, depth);

    std::string name = "GameObject";
    if (e.contains("name")) {
      if (!e["name"].is_string()) Fail(scope, "'name' must be a string");
      name = e["name"].get<std::string>();
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    scope.object_ = path;
    scope.component_.clear();
    scope.field_.clear();
    OnlyKeys(e, scope, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"});

    GameObject* go = engine_.CreateDormant(name);
    if (parent) {
      go->transform()->SetParent(parent, false);
    } else {
      made.push_back(go);
      if (!scope.isTemplate) scope.roots_.push_back(go);
    }
    // The first object of a template scope is its root. It is set before components and children
    // are read, so later objects of the same scope cannot take its place.
    if (scope.isTemplate && !scope.templateRoot_) scope.templateRoot_ = go;
    KeptSettings(e, scope, go);

    if (e.contains("components")) {
      const Json& comps = e["components"];
      if (!comps.is_array()) Fail(scope, "'components' must be a list");
      for (const Json& c : comps) {
        try {
          Component(c, scope, go);
        } catch (const SceneError& se) {
          if (!Keep(se)) throw;
          // Component left by exception without clearing these, and a later fault in 'children'
          // would otherwise name this component.
          scope.component_.clear();
          scope.field_.clear();
        }
      }
    }
    Children(e, scope, go, path, depth);
    return go;
  }

  // Turns a misspelt key such as "postion" into an error instead of a setting that silently does
  // nothing.
  void OnlyKeys(const Json& e, const Scope& scope, std::initializer_list<const char*> keys) {
    for (auto it = e.begin(); it != e.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(scope, "unknown key '" + it.key() + "'");
    }
  }

  void Children(const Json& e, Scope& scope, GameObject* parent, const std::string& path, int depth) {
    if (!e.contains("children")) return;
    const Json& kids = e["children"];
    if (!kids.is_array()) Fail(scope, "'children' must be a list");
    // Returns before the limit is tested, so an empty list is accepted at any depth.
    if (kids.empty()) return;
    // The count belongs to the Builder and so runs on through templates placed inside children.
    // 100 levels below a top object pass and the next one is refused.
    if (nesting_ >= kMaxObjectNesting)
      Fail(scope, "objects nested more than " + std::to_string(kMaxObjectNesting) + " deep in 'children'");
    ++nesting_;
    // Lowers the count on a throw as well as on return. While faults are collected, a throw can
    // end in an outer Children loop that goes on with the next sibling, and a count left too high
    // would wrongly refuse deep but legal objects.
    struct Unnest {
      int& n;
      ~Unnest() { --n; }
    } unnest{nesting_};
    for (const Json& k : kids) {
      try {
        Entry(k, scope, parent->transform(), path, depth);
      } catch (const SceneError& se) {
        if (!Keep(se)) throw;
      }
      // Entry left the child's path here; faults from now on belong to the parent until the next
      // child sets its own.
      scope.object_ = path;
    }
  }
  int nesting_ = 0;

  // While collecting, the first faulty setting ends the reading of this object's settings: with a
  // bad layer, the tag read before it stays and the position after it is not applied. Components
  // and children are still built.
  void KeptSettings(const Json& e, Scope& scope, GameObject* go) {
    try {
      ObjectSettings(e, scope, go);
    } catch (const SceneError& se) {
      if (!Keep(se)) throw;
      scope.field_.clear();
    }
  }

  // Touches only the settings whose keys are present. TemplateEntry relies on this: an entry that
  // gives just a position keeps the tag, layer and scale the template gave its root.
  void ObjectSettings(const Json& e, Scope& scope, GameObject* go) {
    NoReferences none("a reference is not allowed here");
    try {
      if (e.contains("tag")) {
        scope.field_ = "tag";
        std::string tag;
        FieldTraits<std::string>::Read(tag, e["tag"], none);
        // A project that lists no tags accepts any tag.
        if (!engine_.project().tags.empty() && !engine_.project().HasTag(tag))
          Fail(scope, "unknown tag '" + tag + "' (tags are listed in project.json)");
        go->tag = tag;
      }
      if (e.contains("layer")) {
        scope.field_ = "layer";
        const Json& l = e["layer"];
        int layer = 0;
        // A layer may be given by name, looked up in the project, or by number, which must fit the
        // 32 slots.
        if (l.is_string()) {
          layer = engine_.project().LayerIndex(l.get<std::string>());
          if (layer < 0) Fail(scope, "unknown layer '" + l.get<std::string>() + "'");
        } else {
          FieldTraits<int>::Read(layer, l, none);
          if (layer < 0 || layer > 31) Fail(scope, "layer must be 0..31");
        }
        go->layer = layer;
      }
      if (e.contains("active")) {
        scope.field_ = "active";
        bool on = true;
        FieldTraits<bool>::Read(on, e["active"], none);
        go->SetActiveSilently(on);
      }
      if (e.contains("position")) {
        scope.field_ = "position";
        Vec3 p;
        FieldTraits<Vec3>::Read(p, e["position"], none);
        go->transform()->SetLocalPosition(p);
      }
      if (e.contains("rotation")) {
        scope.field_ = "rotation";
        float r = 0;
        FieldTraits<float>::Read(r, e["rotation"], none);
        go->transform()->SetLocalRotation(r);
      }
      if (e.contains("scale")) {
        scope.field_ = "scale";
        Vec3 s;
        const Json& sj = e["scale"];
        FieldTraits<Vec3>::Read(s, sj, none);
        // With two numbers only x and y are given, so [2, 3] becomes (2, 3, 1) and z keeps its
        // size.
        if (sj.size() == 2) s.z = 1;
        go->transform()->SetLocalScale(s);
      }
    } catch (const FieldError& fe) {
      // The field name is still that of the setting being read, which places the reader's message.
      Fail(scope, fe.what());
    }
    scope.field_.clear();
  }

  // The component joins the object before its 'enabled' and fields are read. A fault collected
  // after that point leaves it in place with what had been read so far.
  void Component(const Json& c, Scope& scope, GameObject* go) {
    scope.component_.clear();
    scope.field_.clear();
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) Fail(scope, "a component entry needs a \"type\" name");
    const std::string type = c["type"].get<std::string>();
    scope.component_ = type;
    for (auto it = c.begin(); it != c.end(); ++it)
      if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields") Fail(scope, "unknown key '" + it.key() + "'");
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) Fail(scope, "unknown component type '" + type + "'");
    if (!info->create) Fail(scope, "component type '" + type + "' cannot be added in a scene");
    // The qualified name is needed because this method, also called Component, hides the class
    // inside Builder.
    td::Component* comp = go->AddComponentPtr(info->create());
    if (c.contains("enabled")) {
      if (!c["enabled"].is_boolean()) Fail(scope, "'enabled' must be true or false");
      comp->SetEnabledSilently(c["enabled"].get<bool>());
    }
    if (c.contains("fields")) ReadFields(c["fields"], scope, comp);
    scope.component_.clear();
  }

  // Serves new components and overrides alike; fields not named keep their values. The JSON
  // library sorts object keys, so fields are read in name order rather than in the order of the
  // file.
  void ReadFields(const Json& fields, Scope& scope, td::Component* comp) {
    if (!fields.is_object()) Fail(scope, "'fields' must be an object of field names");
    const TypeInfo& info = comp->Type();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      try {
        scope.field_ = it.key();
        const FieldDesc* fd = info.FindField(it.key());
        if (!fd) Fail(scope, "unknown field");
        try {
          fd->read(info.self(comp), it.value(), scope);
        } catch (const FieldError& fe) {
          // A fault inside a compound field adds its inner name: "count" within "drops" is
          // reported as "drops.count".
          if (!fe.field().empty()) scope.field_ += "." + fe.field();
          const std::string what = fe.what();
          // Say what the field takes once: "expected number, got string" already does.
          Fail(scope, what.rfind("expected ", 0) == 0 ? what : what + " (expected " + fd->typeName + ")");
        }
      } catch (const SceneError& se) {
        if (!Keep(se)) throw;  // collected: the field keeps the value it had
      }
    }
    scope.field_.clear();
  }

  // Builds the template in a scope of its own, so its inner paths start at its root, then applies
  // the entry's settings, overrides and extra children in the outer scope. Overrides run before
  // those children are added and so cannot name them.
  GameObject* TemplateEntry(const Json& e, Scope& scope, Transform* parent, const std::string& parentPath, int depth) {
    const Json& t = e["template"];
    if (!t.is_string()) Fail(scope, "'template' must be a template name");
    const std::string tname = t.get<std::string>();
    {
      // No object exists yet, so errors use the entry's name or, without one, the template's.
      const std::string shown = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : tname;
      scope.object_ = parentPath.empty() ? shown : parentPath + "/" + shown;
      scope.component_.clear();
      scope.field_.clear();
    }
    if (depth >= kMaxTemplateDepth) Fail(scope, "templates nested too deeply (a template that includes itself?)");
    OnlyKeys(e, scope, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides", "children"});
    // Points into the engine's own document while nested templates may load others, so references
    // from TemplateJson have to survive later calls to it.
    const Json* doc = nullptr;
    try {
      doc = &engine_.TemplateJson(tname);
    } catch (const SceneError& se) {
      Fail(scope, se.what());
    }
    Scope& inner = NewScope(engine_.AssetsDir() + "templates/" + tname + ".json");
    inner.isTemplate = true;
    // Having no parent, the new root is put in `made` by Entry, so a throw from inside the
    // template leaves it listed. Once whole, it is taken off and then either given its parent or
    // listed again as a root of the outer build.
    const size_t madeBefore = made.size();
    GameObject* root = Entry(*doc, inner, nullptr, "", depth + 1);
    // The instance belongs where the entry stands, not among the file's roots.
    if (made.size() > madeBefore) made.resize(madeBefore);
    if (parent)
      root->transform()->SetParent(parent, false);
    else {
      made.push_back(root);
      if (!scope.isTemplate) scope.roots_.push_back(root);
    }
    if (scope.isTemplate && !scope.templateRoot_) scope.templateRoot_ = root;

    if (e.contains("name")) {
      if (!e["name"].is_string()) Fail(scope, "'name' must be a string");
      root->name = e["name"].get<std::string>();
    }
    // Worked out again from the real name: a template "coin" whose root is called "Coin" was shown
    // as "coin" until now.
    const std::string path = parentPath.empty() ? root->name : parentPath + "/" + root->name;
    scope.object_ = path;
    scope.component_.clear();
    KeptSettings(e, scope, root);
    if (e.contains("overrides")) {
      const Json& ov = e["overrides"];
      if (!ov.is_array()) Fail(scope, "'overrides' must be a list");
      for (const Json& o : ov) {
        try {
          Override(o, scope, root, path);
        } catch (const SceneError& se) {
          if (!Keep(se)) throw;
          // Override may have thrown with another object's path set, which would misplace faults
          // in the overrides and children that follow.
          scope.object_ = path;
          scope.component_.clear();
        }
      }
    }
    Children(e, scope, root, path, depth);
    return root;
  }

  // {"object": "path/in/template", "component": "Type", "enabled": bool, "fields": {...}, "active": bool}
  void Override(const Json& o, Scope& scope, GameObject* root, const std::string& rootPath) {
    if (!o.is_object()) Fail(scope, "an override must be an object");
    for (auto it = o.begin(); it != o.end(); ++it)
      if (it.key() != "object" && it.key() != "component" && it.key() != "fields" && it.key() != "enabled" &&
          it.key() != "active")
        Fail(scope, "unknown key '" + it.key() + "' in an override");
    // Without 'object', or with "" or ".", the override applies to the instance's root; other
    // paths are relative to it.
    GameObject* target = root;
    std::string where = rootPath;
    if (o.contains("object")) {
      if (!o["object"].is_string()) Fail(scope, "override 'object' must be a path");
      const std::string p = o["object"].get<std::string>();
      if (!p.empty() && p != ".") {
        Transform* t = root->transform()->Find(p);
        if (!t) Fail(scope, "override names no object '" + p + "' in the template");
        target = t->gameObject();
        where += "/" + p;
      }
    }
    scope.object_ = where;
    if (o.contains("active")) {
      if (!o["active"].is_boolean()) Fail(scope, "'active' must be true or false");
      target->SetActiveSilently(o["active"].get<bool>());
    }
    if (o.contains("component")) {
      if (!o["component"].is_string()) Fail(scope, "override 'component' must be a type name");
      const std::string type = o["component"].get<std::string>();
      scope.component_ = type;
      td::Component* comp = target->FindComponentByTypeName(type);
      if (!comp) Fail(scope, "the object has no component '" + type + "'");
      if (o.contains("enabled")) {
        if (!o["enabled"].is_boolean()) Fail(scope, "'enabled' must be true or false");
        comp->SetEnabledSilently(o["enabled"].get<bool>());
      }
      if (o.contains("fields")) ReadFields(o["fields"], scope, comp);
    } else if (o.contains("fields") || o.contains("enabled")) {
      Fail(scope, "an override with fields must name its component");
    }
    scope.object_ = rootPath;
    scope.component_.clear();
  }

  void RunFixups() {
    // A fixup must not call Defer: growing the vector would invalidate this loop.
    for (auto& f : fixups) {
      try {
        f.fn();
      } catch (const FieldError& fe) {
        const SceneError se(f.where + ": " + fe.what());
        std::string what = se.what();
        // Depends on the wording of the reference error, as does the test in BuildScene; change
        // them together. The hint goes only into the collected text here, since BuildScene adds it
        // to a thrown error itself.
        if (what.find("no object at path") != std::string::npos) what += noMapHint;
        if (!SceneLoader::Collect(what)) throw se;
      }
    }
  }

  void Cleanup() {
    engine_.DeleteDormant(made);
    made.clear();
  }

  // Objects a collected fault left half built outside the scene (a template instance that failed
  // before it was placed) go; the scene's roots stay.
  void DropStrays(const std::vector<GameObject*>& roots) {
    // A set: a map of 100,000 coins makes that many roots, and a search of the list for each
    // object made would be quadratic.
    const std::unordered_set<const GameObject*> rooted(roots.begin(), roots.end());
    std::vector<GameObject*> strays;
    // What was built whole has a parent or is among the roots, so a build without collected faults
    // finds no strays.
    for (GameObject* m : made)
      if (!m->transform()->parent() && !rooted.count(m)) strays.push_back(m);
    engine_.DeleteDormant(strays);
  }

 private:
  Engine& engine_;
  std::vector<std::unique_ptr<Scope>> scopes_;
};

// The place is written down now, because the scope will have moved on to other objects by the time
// the fixup runs. Defined here since it needs the whole of Builder.
void Scope::Defer(std::function<void()> fixup) { builder_.fixups.push_back({std::move(fixup), Where()}); }

}  // namespace

void SceneLoader::SetMapImporter(MapImporter importer) { Importer() = std::move(importer); }

// The list is not copied: it must stay alive until this is called again with nullptr or another
// list.
void SceneLoader::CollectFaults(std::vector<std::string>* faults) { CollectedFaults() = faults; }

bool SceneLoader::Collecting() { return CollectedFaults() != nullptr; }

bool SceneLoader::Collect(const std::string& fault) {
  std::vector<std::string>* faults = CollectedFaults();
  if (!faults) return false;
  // A template's fault comes once however many times the template is placed.
  if (std::find(faults->begin(), faults->end(), fault) == faults->end()) faults->push_back(fault);
  return true;
}

// Returns the map's roots first, then those of "objects", each in list order. References run after
// both lists, so either side may point into the other.
std::vector<GameObject*> SceneLoader::BuildScene(Engine& engine, const Json& doc, const std::string& file) {
  Builder b(engine);
  Scope& scope = b.NewScope(file);
  try {
    if (!doc.is_object()) b.Fail(scope, "a scene must be a JSON object with an \"objects\" list");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects" && it.key() != "map" && it.key() != "generated") b.Fail(scope, "unknown key '" + it.key() + "'");
    // "generated" is the scene generator's note that a person should edit the generator instead.
    if (doc.contains("generated") && !doc["generated"].is_string()) b.Fail(scope, "\"generated\" must be a string");
    // "objects" may be missing only when there is a map, but if present it must be a list: {"map":
    // "maps/a.tmj"} passes, {} and {"objects": {}} do not.
    if (doc.contains("objects") ? !doc["objects"].is_array() : !doc.contains("map"))
      b.Fail(scope, "a scene needs an \"objects\" list");
    // The map's objects come first; references between them and the scene's resolve at the end.
    if (!doc.contains("map")) b.noMapHint = " (the scene has no \"map\" key, so nothing a map places is in it)";
    if (doc.contains("map")) {
      if (!doc["map"].is_string()) b.Fail(scope, "\"map\" must name a map file (\"maps/NAME.tmj\")");
      const std::string map = doc["map"].get<std::string>();
      if (!Importer()) b.Fail(scope, "\"map\": no map importer is installed to read " + map);
      b.placedBy = " (placed by " + map + ")";
      for (const Json& e : KeptMapImport(engine, map)) {
        try {
          b.Entry(e, scope, nullptr, "", 0);
        } catch (const SceneError& se) {
          // Keep has already added the map's name to a collected fault; a thrown one gets it here.
          if (!b.Keep(se)) throw SceneError(std::string(se.what()) + b.placedBy);
        }
      }
      // Faults in the scene's own objects must not be put down to the map.
      b.placedBy.clear();
    }
    if (doc.contains("objects"))
      for (const Json& e : doc["objects"]) {
        try {
          b.Entry(e, scope, nullptr, "", 0);
        } catch (const SceneError& se) {
          if (!b.Keep(se)) throw;
        }
      }
    try {
      b.RunFixups();
    } catch (const SceneError& se) {
      // A level whose "map" key went missing fails first on a reference into the map's objects.
      const std::string what = se.what();
      if (doc.contains("map") || what.find("no object at path") == std::string::npos) throw;
      throw SceneError(what + b.noMapHint);
    }
  } catch (...) {
    // Catches everything, not just SceneError, so that an exception from the importer or the JSON
    // library also leaves no half-built objects behind.
    b.Cleanup();
    throw;
  }
  b.DropStrays(scope.roots_);
  return scope.roots_;
}

// Treats the call as a scene with a single template entry, so both ways of placing a template
// share one path. With just one object to make, a fault in the entry itself throws even while
// faults are being collected.
GameObject* SceneLoader::BuildTemplate(Engine& engine, const std::string& templateName, const Json* overrides) {
  Builder b(engine);
  Scope& scope = b.NewScope("(instantiate '" + templateName + "')");
  scope.isTemplate = true;  // paths in overrides are relative to the new instance
  // Works on a copy, as the template's name is written into it next, replacing any "template" key
  // the caller gave. Overrides that are null or not an object count as none.
  Json entry = overrides && overrides->is_object() ? *overrides : Json::object();
  entry["template"] = templateName;
  GameObject* root = nullptr;
  try {
    root = b.Entry(entry, scope, nullptr, "", 0);
    // Runs before the root is handed back, so the caller does not receive it with references still
    // waiting.
    b.RunFixups();
  } catch (...) {
    b.Cleanup();
    throw;
  }
  return root;
}

}  // namespace td
