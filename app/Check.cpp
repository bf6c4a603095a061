#include "app/Check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace td::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A countdown must give a first-time player, slower than a replay, this many times the completion
// replay's length, and never less than a minute.
constexpr double kTimeFactor = 2.5;
constexpr double kTimeFloor = 60;

// A box seen from the side in world units: its left and right edges and its top. The bottom is not
// kept because the fall test compares tops only.
struct Area {
  double x0, x1, top;
};

// Matches the exact registered type name and gives the first such component, or null.
const Component* ComponentNamed(const GameObject* go, const std::string& type) {
  for (const auto& c : go->components())
    if (c->Type().name == type) return c.get();
  return nullptr;
}

bool BoolField(const Component* c, const std::string& field) {
  const TypeInfo& t = c->Type();
  const FieldDesc* f = t.FindField(field);
  if (!f) return false;
  const Json v = f->write(t.self(const_cast<Component*>(c)));
  return v.is_boolean() && v.get<bool>();
}

// Reads a field through its type's description, so this code needs no game headers. An unknown
// field and a value that is not a number both give nothing.
std::optional<double> NumberField(const Component* c, const std::string& field) {
  const TypeInfo& t = c->Type();
  const FieldDesc* f = t.FindField(field);
  if (!f) return std::nullopt;
  const Json v = f->write(t.self(const_cast<Component*>(c)));
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

// Builds the path from the object up to its root, putting each parent in front: a Star under Panel
// under HUD gives "HUD/Panel/Star".
std::string PathOf(const GameObject* go) {
  std::string p = go->name;
  for (const Transform* t = go->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

void Walk(GameObject* go, const std::function<void(GameObject*)>& fn) {
  fn(go);
  for (Transform* c : go->transform()->children()) Walk(c->gameObject(), fn);
}

// Columns (one world unit wide) where a body falls forever: nothing at all below, or a
// neighbour's ground lower than anything in the column, so a body walks in under it. A level
// with no ground at all (its ground layer hidden, say) falls everywhere across its map.
std::vector<std::pair<int, int>> EndlessFalls(const std::vector<Area>& solids, const std::vector<Area>& kills,
                                              const std::optional<Engine::Bounds>& map) {
  if (solids.empty() && !map) return {};
  double groundLo = solids.empty() ? map->minX : solids[0].x0, groundHi = solids.empty() ? map->maxX : solids[0].x1;
  for (const Area& a : solids) {
    groundLo = std::min(groundLo, a.x0);
    groundHi = std::max(groundHi, a.x1);
  }
  double lo = groundLo, hi = groundHi;
  for (const Area& a : kills) {
    lo = std::min(lo, a.x0);
    hi = std::max(hi, a.x1);
  }
  const int c0 = static_cast<int>(std::floor(lo)) - 1, c1 = static_cast<int>(std::ceil(hi));
  auto lowest = [&](int c, bool withKills) {
    const double x = c + 0.5;
    double best = INFINITY;
    for (const Area& a : solids)
      if (a.x0 < x && x < a.x1) best = std::min(best, a.top);
    if (withKills)
      for (const Area& a : kills)
        if (a.x0 < x && x < a.x1) best = std::min(best, a.top);
    return best;
  };
  std::vector<std::pair<int, int>> out;
  for (int c = c0; c <= c1; ++c) {
    const double here = lowest(c, true);
    const double entry = std::min(lowest(c - 1, false), lowest(c + 1, false));
    // An empty column falls forever between grounds or beside one; outside them nothing walks in.
    const bool between = c + 0.5 > groundLo && c + 0.5 < groundHi;
    const bool falls = std::isinf(here) ? between || !std::isinf(entry) : here > entry + 1e-3;
    if (!falls) continue;
    if (!out.empty() && out.back().second == c - 1)
      out.back().second = c;
    else
      out.push_back({c, c});
  }
  return out;
}

// What GameCtrl reaches for while a level plays: a level that leaves one unset stops at its
// first use (the start, a death, a pick-up) instead of playing.
const char* const kLevelNeeds[] = {"player", "bigCoin"};
const char* const kLevelNeedsUi[] = {"txtCoinCount",
                                     "txtScore",
                                     "txtTimer",
                                     "key0",
                                     "key1",
                                     "key2",
                                     "pause",
                                     "heart1",
                                     "heart2",
                                     "heart3",
                                     "heart4",
                                     "heart5",
                                     "heart6",
                                     "heart7",
                                     "heart8",
                                     "heart9",
                                     "bossHealth",
                                     "panelGameOver",
                                     "levelCompleteMenu",
                                     "panelMobileUI",
                                     "panelPause"};

bool Unset(const Json& v) { return v.is_null() || (v.is_string() && v.get<std::string>().empty()); }

// The GameCtrl fields (dotted inside "ui") a level leaves unset; fields its type lacks are not asked for.
std::vector<std::string> MissingLevelParts(const Component* game) {
  std::vector<std::string> out;
  const TypeInfo& t = game->Type();
  void* self = t.self(const_cast<Component*>(game));
  for (const char* name : kLevelNeeds)
    if (const FieldDesc* f = t.FindField(name); f && Unset(f->write(self))) out.push_back(name);
  if (const FieldDesc* f = t.FindField("ui")) {
    const Json ui = f->write(self);
    for (const char* name : kLevelNeedsUi)
      if (ui.is_object() && (!ui.contains(name) || Unset(ui[name]))) out.push_back(std::string("ui.") + name);
  }
  return out;
}

struct Box {
  double x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Something the player must reach (its start, a coin, the exit), with its extent.
struct Placed {
  std::string path, what;
  Box box;
};

struct SceneFacts {
  std::map<std::string, std::vector<std::string>> roles;  // role -> object paths
  std::vector<Area> solids, kills;
  std::vector<Area> surfaces;  // what the player can stand on: solids, edges, platforms on their paths
  std::vector<Placed> placed;
  std::vector<std::pair<std::string, std::string>> unlinked;  // object path, "Component.field" left unset
  std::vector<Box> playerStart;  // the player's own colliders where it starts
  std::vector<Box> coinToZero;   // trigger volumes tagged "CoinToZero"
  const Component* game = nullptr;
  std::string gameObject;  // the object named "GameCtrl", when there is one
  const Component* levelComplete = nullptr;
  int coins = 0, bigCoins = 0;
};

// References a component follows from its first frames: left unset, it fails with "missing
// reference" in the log while the level plays on around it.
struct NeededLinks {
  const char* type;
  std::vector<const char*> fields;
};
const NeededLinks kNeededLinks[] = {
    {"EnemyPatrol", {"leftBound", "rightBound"}},
    {"MovingPlatform", {"pos1", "pos2", "startPos"}},
    {"MovingPlatform1", {"pos1", "pos2", "startPos"}},
};

// The world box of a collider (unturned: what the checks need is where it stands).
Box ColliderBox(const Collider2D& c) {
  const Transform* t = c.gameObject()->transform();
  const Vec3 p = t->position(), s = t->lossyScale();
  const Collider2D::Shape shape = c.shape();
  const double cx = p.x + c.offset->x * s.x, cy = p.y + c.offset->y * s.y;
  if (!shape.points.empty()) {
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Vec2& q : shape.points) {
      const double x = cx + q.x * s.x, y = cy + q.y * s.y;
      b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    }
    return b;
  }
  const double hw = shape.circle ? shape.radius * std::fabs(s.x) : std::fabs(shape.size.x * s.x) / 2;
  const double hh = shape.circle ? shape.radius * std::fabs(s.y) : std::fabs(shape.size.y * s.y) / 2;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

// The object a reference field names ("path:Type", as a field writes it); nullptr when unset.
const GameObject* ResolveLink(Engine& engine, const Json& v) {
  if (!v.is_string()) return nullptr;
  const std::string text = v.get<std::string>();
  return engine.Find(text.substr(0, text.rfind(':')));
}

bool IsUnder(const GameObject* go, const GameObject* root) {
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

// What stands under the player: every solid collider but the player's own and the enemies', and a
// platform on a path at either end of it.
void GatherSurfaces(Engine& engine, const std::vector<const GameObject*>& players, const std::vector<const GameObject*>& riders,
                    SceneFacts& f) {
  for (GameObject* root : engine.RootObjects())
    Walk(root, [&](GameObject* go) {
      if (!go->activeInHierarchy() || go->tag == "Enemy") return;
      if (std::any_of(players.begin(), players.end(), [&](const GameObject* p) { return IsUnder(go, p); })) return;
      const GameObject* rider = nullptr;
      for (const GameObject* r : riders)
        if (IsUnder(go, r)) rider = r;
      for (const auto& c : go->components()) {
        const auto* col = dynamic_cast<const Collider2D*>(c.get());
        if (!col || !col->IsEnabled() || col->isTrigger) continue;
        const Box b = ColliderBox(*col);
        f.surfaces.push_back({b.x0, b.x1, b.y1});
        if (!rider) continue;
        const Vec3 at = rider->transform()->position();
        for (const char* type : {"MovingPlatform", "MovingPlatform1"}) {
          const Component* path = ComponentNamed(rider, type);
          if (!path) continue;
          for (const char* end : {"pos1", "pos2"}) {
            const FieldDesc* fd = path->Type().FindField(end);
            const GameObject* to = fd ? ResolveLink(engine, fd->write(path->Type().self(const_cast<Component*>(path)))) : nullptr;
            if (!to) continue;
            const Vec3 p = to->transform()->position();
            f.surfaces.push_back({b.x0 + p.x - at.x, b.x1 + p.x - at.x, b.y1 + p.y - at.y});
          }
        }
      }
    });
}

SceneFacts Gather(Engine& engine) {
  SceneFacts f;
  std::vector<const GameObject*> players, riders;  // riders: platforms on paths
  for (GameObject* root : engine.RootObjects())
    Walk(root, [&](GameObject* go) {
      for (const NeededLinks& need : kNeededLinks)
        if (const Component* c = ComponentNamed(go, need.type)) {
          const TypeInfo& t = c->Type();
          for (const char* name : need.fields)
            if (const FieldDesc* fd = t.FindField(name); fd && Unset(fd->write(t.self(const_cast<Component*>(c)))))
              f.unlinked.push_back({PathOf(go), std::string(need.type) + "." + name});
        }
      // What the game switches on later counts (the lever, the level-complete panel); what is
      // switched off is no ground or kill volume yet.
      const bool player = ComponentNamed(go, "PlayerCtrl") != nullptr;
      if (player) f.roles["player"].push_back(PathOf(go));
      if (ComponentNamed(go, "LevelDone") || ComponentNamed(go, "LeverCtrl")) f.roles["exit or lever"].push_back(PathOf(go));
      if (ComponentNamed(go, "Camera")) f.roles["camera"].push_back(PathOf(go));
      if (go->name == "HUD" && !go->transform()->parent()) f.roles["HUD"].push_back(PathOf(go));
      if (const Component* g = ComponentNamed(go, "GameCtrl")) f.game = g;
      if (go->name == "GameCtrl" && f.gameObject.empty()) f.gameObject = PathOf(go);
      if (const Component* l = ComponentNamed(go, "LevelCompleteCtrl")) f.levelComplete = l;
      if (go->tag == "Coin") ++f.coins;
      if (go->tag == "BigCoin") ++f.bigCoins;
      if (!go->activeInHierarchy()) return;
      if (player) players.push_back(go);
      // Where the player must get: its start, each coin, the exit (a lever comes with the level's events).
      const char* what = player                         ? "player"
                         : ComponentNamed(go, "LevelDone") ? "exit"
                         : go->tag == "Coin"               ? "coin"
                         : go->tag == "BigCoin"            ? "big coin"
                                                           : nullptr;
      if (what) {
        const Vec3 p = go->transform()->position();
        Box box{p.x, p.y, p.x, p.y};
        for (const auto& c : go->components())
          if (const auto* col = dynamic_cast<const Collider2D*>(c.get()); col && col->IsEnabled() && (player ? !col->isTrigger : true)) {
            box = ColliderBox(*col);
            break;
          }
        f.placed.push_back({PathOf(go), what, box});
      }
      const bool onPath = ComponentNamed(go, "MovingPlatform") || ComponentNamed(go, "MovingPlatform1");
      if (onPath) riders.push_back(go);
      const bool garbage = ComponentNamed(go, "GarbageCtrl") != nullptr;
      for (const auto& c : go->components()) {
        const auto* box = dynamic_cast<const BoxCollider2D*>(c.get());
        if (!box || !box->IsEnabled()) continue;
        const Rigidbody2D* rb = box->attachedRigidbody();
        const bool fixed = !rb || rb->bodyType == RigidbodyType2D::Static;
        const Vec3 p = go->transform()->position();
        const Vec3 s = go->transform()->lossyScale();
        const double hw = std::fabs(box->size->x * s.x) / 2, hh = std::fabs(box->size->y * s.y) / 2;
        const double cx = p.x + box->offset->x * s.x, cy = p.y + box->offset->y * s.y;
        const Area a{cx - hw, cx + hw, cy + hh};
        if (player && !box->isTrigger) f.playerStart.push_back({cx - hw, cy - hh, cx + hw, cy + hh});
        if (box->isTrigger && go->tag == "CoinToZero") f.coinToZero.push_back({cx - hw, cy - hh, cx + hw, cy + hh});
        if (box->isTrigger && garbage)
          f.kills.push_back(a);
        else if (!box->isTrigger && fixed)
          f.solids.push_back(a);
      }
    });
  GatherSurfaces(engine, players, riders, f);
  return f;
}

// How high above what it stands on the player touches things (a double jump and its own height), and
// how far beside a ledge's edge, in world units: a little inside what it can do.
constexpr double kReachUp = 7;
constexpr double kReachAside = 4.5;

std::string At(double x, double y) {
  std::ostringstream m;
  m << "x " << std::round(x * 10) / 10 << ", y " << std::round(y * 10) / 10;
  return m.str();
}

// The player's start, the coins and the exit: on the map, and where the player gets.
void PlacesToReach(Engine& engine, const SceneFacts& f, const std::function<void(const std::string&, const std::string&)>& finding) {
  const std::optional<Engine::Bounds>& map = engine.levelBounds();
  for (const Placed& p : f.placed) {
    const double x = (p.box.x0 + p.box.x1) / 2, y = (p.box.y0 + p.box.y1) / 2;
    if (map && (x < map->minX || x > map->maxX || y < map->minY || y > map->maxY)) {
      std::ostringstream m;
      m << (p.what == std::string("player") ? "the player starts" : "this " + p.what + " is") << " outside the map (at " << At(x, y) << "; the map spans x " << map->minX << " to " << map->maxX
        << ", y " << map->minY << " to " << map->maxY << "), where the player never gets; move it onto the map";
      finding(p.path, m.str());
      continue;
    }
    if (p.what == std::string("player")) {
      const bool ground = std::any_of(f.surfaces.begin(), f.surfaces.end(), [&](const Area& s) {
        return s.x0 < p.box.x1 && p.box.x0 < s.x1 && s.top <= p.box.y0 + 0.05;
      });
      if (!ground)
        finding(p.path, "the player starts in mid-air (at " + At(x, y) +
                            "): nothing stands under it, so it falls from its start; move it onto ground or put ground under it");
      continue;
    }
    if (f.solids.empty()) continue;  // no ground at all: said already, by the layer or the fall check
    // Reached from something below within a jump, or from beside a ledge's edge.
    const bool reached = std::any_of(f.surfaces.begin(), f.surfaces.end(), [&](const Area& s) {
      const double aside = std::max({0.0, s.x0 - p.box.x1, p.box.x0 - s.x1});
      return s.top <= p.box.y1 && p.box.y0 - s.top <= kReachUp && aside <= kReachAside;
    });
    if (!reached)
      finding(p.path, "this " + p.what + " is in mid-air, out of the player's reach (at " + At(x, y) +
                          "): no ground within a double jump below it; move it lower or put a ledge under it");
  }
}

// Every JSON string in a document, to tell which templates are named anywhere.
void Strings(const Json& doc, std::set<std::string>& out) {
  std::vector<const Json*> todo{&doc};  // a list, not recursion: the loader refuses deep files, this runs first
  while (!todo.empty()) {
    const Json& j = *todo.back();
    todo.pop_back();
    if (j.is_string())
      out.insert(j.get<std::string>());
    else if (j.is_array() || j.is_object())
      for (const auto& v : j) todo.push_back(&v);
  }
}

}  // namespace

// Takes the largest frame number that starts a line, at 60 frames a second, so lines may come in
// any order and those without a leading number are skipped. A last frame of 1800 gives 30 s; empty
// text gives 0.
double ReplaySeconds(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  long long last = 0;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    long long frame;
    if (ls >> frame) last = std::max(last, frame);
  }
  return static_cast<double>(last) / 60.0;
}

namespace {

// One checker run: the findings so far and every string the checked files hold.
class Checker {
 public:
  Checker(Engine& engine, std::string replaysDir, std::ostream& out, std::ostream& notes)
      : engine_(engine), replaysDir_(std::move(replaysDir)), out_(out), notes_(notes) {}

  int findings() const { return findings_; }

  // The scenes named, or every project scene whose file exists.
  std::vector<std::string> ScenesToCheck(const std::vector<std::string>& named) {
    std::vector<std::string> scenes = named;
    if (scenes.empty())
      for (const std::string& s : engine_.project().scenes) {
        if (engine_.AssetExists("scenes/" + s + ".json"))
          scenes.push_back(s);
        else
          notes_ << "not checked: scene '" << s << "' has no file yet\n";
      }
    return scenes;
  }

  void CheckScene(const std::string& scene) {
    file_ = "scenes/" + scene + ".json";
    if (!Listed(scene) || !LoadScene(scene)) return;
    const SceneFacts f = Gather(engine_);
    // The practice scenes (Sandbox, TestLevel) have no way out; the numbered levels must, and a
    // scene of another name can ask to be checked as one.
    const bool declared = f.game && BoolField(f.game, "isLevel");
    const bool numbered =
        declared || (scene.rfind("Level", 0) == 0 && scene.size() > 5 && std::isdigit(static_cast<unsigned char>(scene[5])));
    if (f.game && !numbered)
      notes_ << file_
             << ": checked as a practice scene (its name is not LevelN): no exit, CoinToZero, three stars or "
                "countdown is asked for; name it LevelN, or set GameCtrl.isLevel, to check it as a level\n";
    if (!f.game) {  // not a level (menus, the boot scene), unless the level select opens it
      if (numbered)
        Finding(file_, f.gameObject,
                "has no GameCtrl component, so the level cannot be played (no lives, score, countdown or "
                "level-complete panel); add the GameCtrl with its references");
      return;
    }
    CheckLevelParts(f, numbered);
    CheckLinksAndPlaces(f);
    if (numbered) CheckCoinToZero(f);
    CheckStars(f, numbered);
    CheckCountdown(f, scene);
  }

  // Templates no scene, map or other template names: only meaningful when every scene is checked.
  void CheckUnusedTemplates() {
    std::error_code ec;
    std::vector<std::string> templates;
    for (const auto& e : fs::directory_iterator(engine_.AssetsDir() + "templates", ec))
      if (e.path().extension() == ".json") templates.push_back(e.path().stem().string());
    std::sort(templates.begin(), templates.end());
    for (const std::string& t : templates) {
      try {
        std::set<std::string> own;  // a template naming itself does not use itself
        Strings(engine_.TemplateJson(t), own);
        own.erase(t);
        namedStrings_.insert(own.begin(), own.end());
      } catch (const std::exception& e) {
        out_ << e.what() << "\n";
        ++findings_;
      }
    }
    for (const std::string& t : templates)
      if (!namedStrings_.count(t)) notes_ << "warning: templates/" << t << ".json: no scene, map or template uses it\n";
  }

 private:
  void Finding(const std::string& file, const std::string& object, const std::string& msg) {
    out_ << file << ": " << (object.empty() ? "" : "'" + object + "': ") << msg << "\n";
    ++findings_;
  }

  // An object the map placed is named with the map's file.
  const std::string& FileOf(const std::string& object) const {
    return mapFile_.empty() || ownRoots_.count(object.substr(0, object.find('/'))) ? file_ : mapFile_;
  }

  bool Listed(const std::string& scene) {
    if (engine_.project().SceneIndex(scene) < 0) {
      Finding(file_, "", "scene '" + scene + "' is not in project.json's scene list");
      return false;
    }
    if (!engine_.AssetExists(file_)) {
      Finding(file_, "", "the scene file is missing");
      return false;
    }
    return true;
  }

  // The scene file's own objects and its map, and every string both hold.
  void ReadSceneFile() {
    const Json doc = Json::parse(engine_.ReadAssetText(file_));
    Strings(doc, namedStrings_);
    if (doc.contains("map") && doc["map"].is_string()) mapFile_ = doc["map"].get<std::string>();
    if (doc.contains("objects") && doc["objects"].is_array())
      for (const Json& e : doc["objects"]) {
        if (!e.is_object()) continue;
        if (e.contains("name") && e["name"].is_string())
          ownRoots_.insert(e["name"].get<std::string>());
        else if (e.contains("template") && e["template"].is_string())
          try {
            const Json& t = engine_.TemplateJson(e["template"].get<std::string>());
            ownRoots_.insert(t.value("name", std::string("GameObject")));
          } catch (const std::exception&) {  // the loader names a broken template
          }
      }
    if (!mapFile_.empty() && engine_.AssetExists(mapFile_)) {
      try {
        Strings(Json::parse(engine_.ReadAssetText(mapFile_)), namedStrings_);
      } catch (const Json::exception&) {  // not JSON: the loader says what is wrong with it
      }
    }
  }

  // The loader goes on past a fault while collecting, so every broken field, object and
  // reference of the scene and its map is named, and the checks after it still run on the rest.
  bool LoadScene(const std::string& scene) {
    mapFile_.clear();  // the map the scene places, where a designer fixes what it holds
    ownRoots_.clear();
    std::vector<std::string> faults;
    bool loaded = true;
    try {
      ReadSceneFile();
      SceneLoader::CollectFaults(&faults);
      engine_.LoadSceneNow(scene);
    } catch (const std::exception& e) {
      faults.push_back(e.what());
      loaded = false;
    }
    SceneLoader::CollectFaults(nullptr);
    for (const std::string& fault : faults) {
      out_ << fault << "\n";  // the loader's message names the file, object, component and field
      ++findings_;
    }
    return loaded;
  }

  // GameCtrl's references and one each of the objects a level is played with.
  void CheckLevelParts(const SceneFacts& f, bool numbered) {
    for (const std::string& field : MissingLevelParts(f.game))
      Finding(file_, PathOf(f.game->gameObject()),
              "GameCtrl." + field + " is not set, so the level stops where the game first uses it; set it");
    for (const char* role : {"player", "exit or lever", "camera", "HUD"}) {
      if (!numbered && std::string(role) == "exit or lever") continue;
      auto it = f.roles.find(role);
      const size_t n = it == f.roles.end() ? 0 : it->second.size();
      if (n == 1) continue;
      std::string which;
      if (n)
        for (const auto& p : it->second) which += (which.empty() ? " (" : ", ") + p;
      Finding(file_, "",
              std::string("has ") + std::to_string(n) + " " + role + (n ? which + ")" : "") + "; a level needs exactly one");
    }
  }

  // Links left unset, places out of reach and falls with nothing below.
  void CheckLinksAndPlaces(const SceneFacts& f) {
    for (const auto& [path, field] : f.unlinked)
      Finding(FileOf(path), path,
              field +
                  " is not set, so the object fails with \"missing reference\" once the level plays; link it to an "
                  "object (in Tiled, pick one for the property; a point object will do)");
    PlacesToReach(engine_, f, [&](const std::string& object, const std::string& msg) { Finding(FileOf(object), object, msg); });
    for (const auto& [c0, c1] : EndlessFalls(f.solids, f.kills, engine_.levelBounds()))
      Finding(file_, "",
              "a body falls forever at map columns " + std::to_string(c0) + " to " + std::to_string(c1) + " (x " +
                  std::to_string(c0) + " to " + std::to_string(c1 + 1) +
                  "): no ground and no kill or clean-up volume below; put a KillZone under it");
  }

  // Stars rate this attempt's coins only when the count is emptied where the player starts.
  void CheckCoinToZero(const SceneFacts& f) {
    if (f.playerStart.empty()) return;
    const bool emptied = std::any_of(f.coinToZero.begin(), f.coinToZero.end(), [&](const Box& v) {
      return std::any_of(f.playerStart.begin(), f.playerStart.end(), [&](const Box& p) { return v.Overlaps(p); });
    });
    if (!emptied)
      Finding(FileOf(f.roles.at("player").front()), f.roles.at("player").front(),
              "no \"CoinToZero\" volume over the player's start, so the coin count (and the stars) carries over from "
              "earlier levels and deaths; place a CoinToZero where the player starts");
  }

  void CheckStars(const SceneFacts& f, bool numbered) {
    if (f.levelComplete && numbered) {  // practice scenes rate nothing the level select shows
      // Stars count the coins picked up (a big coin counts one), whatever the threshold is called.
      const auto three = NumberField(f.levelComplete, "ScoreForThreeStars");
      const int coins = f.coins + f.bigCoins;
      if (three && coins < *three) {
        std::ostringstream m;
        m << "LevelCompleteCtrl.ScoreForThreeStars is " << *three << " coins, but the level holds only " << coins << " ("
          << f.coins << " coins and " << f.bigCoins << " big coins); lower it or add coins";
        Finding(file_, PathOf(f.levelComplete->gameObject()), m.str());
      }
    } else if (numbered) {
      Finding(file_, "", "has no LevelCompleteCtrl, so the level cannot be rated; keep the HUD's level-complete panel");
    } else if (!f.levelComplete) {
      notes_ << file_ << ": three stars not checked (no LevelCompleteCtrl)\n";
    }
  }

  // The completion replay: LevelN-complete.input, or the boss level's LevelN-boss.input.
  void CheckCountdown(const SceneFacts& f, const std::string& scene) {
    std::string replay;
    for (const char* kind : {"-complete.input", "-boss.input"})
      if (replay.empty() && !replaysDir_.empty() && std::ifstream(replaysDir_ + "/" + scene + kind))
        replay = replaysDir_ + "/" + scene + kind;
    std::ifstream in(replay);
    if (replay.empty() || !in) {
      notes_ << file_ << ": countdown not checked (no " << scene << "-complete.input)\n";
      return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const double need = std::max(ReplaySeconds(ss.str()) * kTimeFactor, kTimeFloor);
    const double maxTime = NumberField(f.game, "maxTime").value_or(0);
    if (maxTime < need) {
      std::ostringstream m;
      m << "GameCtrl.maxTime is " << maxTime << " s, but the completion replay " << fs::path(replay).filename().string()
        << " needs " << ReplaySeconds(ss.str()) << " s; give at least " << std::ceil(need) << " s";
      Finding(file_, PathOf(f.game->gameObject()), m.str());
    }
  }

  Engine& engine_;
  const std::string replaysDir_;
  std::ostream& out_;
  std::ostream& notes_;
  int findings_ = 0;
  std::set<std::string> namedStrings_;  // every string any scene, map or template holds
  std::string file_;                    // the scene file being checked
  std::string mapFile_;
  std::set<std::string> ownRoots_;  // the names of the scene file's own objects
};

}  // namespace

int CheckScenes(Engine& engine, const std::vector<std::string>& named, const std::string& replaysDir, std::ostream& out,
                std::ostream& notes) {
  Checker checker(engine, replaysDir, out, notes);
  for (const std::string& scene : checker.ScenesToCheck(named)) checker.CheckScene(scene);
  if (named.empty()) checker.CheckUnusedTemplates();
  return checker.findings();
}

}  // namespace td::app
