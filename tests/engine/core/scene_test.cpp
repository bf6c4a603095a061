/*
 * Checks how JSON scenes, maps and templates become live objects, and how project settings are
 * read. Two components registered by the fixture serve as probes: one has fields of many kinds
 * plus references, the other marks its object as persistent. Loading reads fields through each
 * type's Describe, resolves references, and only then runs Awake; a document with a fault raises
 * SceneError and leaves the existing objects as they were. Scene changes requested with LoadScene
 * wait for the end of a frame, so those tests run frames before looking at the result.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace td {
namespace {

// A struct nested inside a component. Having its own Describe is what lets errors name a member by
// its path, as in 'stats.hp'.
struct Stats {
  int hp = 0;
  float speed = 0;
  static void Describe(Fields<Stats>& f) { f.field("hp", &Stats::hp).field("speed", &Stats::speed); }
};

class Linker : public Behaviour {
  TD_COMPONENT(Linker)
  int count = 0;
  bool flag = false;
  std::string label;
  Vec3 offset;
  Stats stats;
  Ref<GameObject> other;
  Ref<Linker> peer;
  std::vector<Ref<GameObject>> list;
  std::string bullet;  // a template name
  // The strings are the names used in scene files, and a name not listed here is refused as an
  // unknown field. Methods are listed under their names too, so they can be called without knowing
  // the type. awakeSawPeerCount is left out because only Awake is meant to write it.
  static void Describe(Fields<Linker>& f) {
    f.field("count", &Linker::count)
        .field("flag", &Linker::flag)
        .field("label", &Linker::label)
        .field("offset", &Linker::offset)
        .field("stats", &Linker::stats)
        .field("other", &Linker::other)
        .field("peer", &Linker::peer)
        .field("list", &Linker::list)
        .method("Bump", &Linker::Bump)
        .method("Add", &Linker::Add);
  }
  void Bump() { ++count; }
  void Add(int n) { count += n; }
  int awakeSawPeerCount = -1;
  // Records what the peer looked like at this moment: its count if the reference is already
  // resolved, -1 if not. That makes the order of loading visible to a test afterwards.
  void Awake() override { awakeSawPeerCount = peer ? peer->count : -1; }
};

class Keeper : public Behaviour {
  TD_COMPONENT(Keeper)
  void Awake() override { engine().DontDestroyOnLoad(gameObject()); }
  Engine& engine() { return *gameObject()->engine(); }
};

class SceneTest : public testing::EngineTest {
 protected:
  // The base version is overridden here, so it has to be called explicitly. Registering the two
  // types is what makes "Linker" and "Keeper" valid component names in the JSON.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterComponent<Linker>();
    RegisterComponent<Keeper>();
  }
  // Returns the message of a refused scene, or an empty string when it loads, in which case its
  // objects stay in the engine. Only SceneError is caught, so any other exception fails the test.
  std::string LoadError(const std::string& doc) {
    try {
      engine->LoadSceneJson(Json::parse(doc), "scenes/T.json");
    } catch (const SceneError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(SceneTest, ReadsFieldsAndResolvesReferencesBeforeAwake) {
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
    {"name": "A", "tag": "Player", "layer": "Ground", "position": [1, 2, 3], "components": [
      {"type": "Linker", "fields": {"count": 4, "flag": true, "label": "hi", "offset": [1, 2],
        "stats": {"hp": 3, "speed": 1.5}, "other": "B/C", "peer": "B:Linker", "list": ["B", "B/C"]}}]},
    {"name": "B", "components": [{"type": "Linker", "fields": {"count": 7}}],
     "children": [{"name": "C", "active": false, "position": [1, 0]}]}
  ]})"),
                                     "scenes/T.json");
  ASSERT_EQ(roots.size(), 2u);
  GameObject* a = roots[0];
  auto* l = a->GetComponent<Linker>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(a->tag, "Player");
  // The file names the layer "Ground", and the object stores its number, which is 8 in the
  // settings these tests run with.
  EXPECT_EQ(a->layer, 8);
  EXPECT_EQ(a->transform()->position(), Vec3(1, 2, 3));
  EXPECT_EQ(l->count, 4);
  EXPECT_TRUE(l->flag);
  EXPECT_EQ(l->label, "hi");
  // Only two numbers were given, so z stays at 0.
  EXPECT_EQ(l->offset, Vec3(1, 2, 0));
  EXPECT_EQ(l->stats.hp, 3);
  EXPECT_FLOAT_EQ(l->stats.speed, 1.5f);
  // "B/C" is a path from a root object down to its child, while "B:Linker" names a component on an
  // object. A appears before B in the file, so references may point forward, and to inactive
  // objects too.
  EXPECT_EQ(l->other.Get()->name, "C");
  EXPECT_FALSE(l->other->activeSelf());
  EXPECT_EQ(l->peer.Get(), roots[1]->GetComponent<Linker>());
  // A's Awake already saw B's count of 7. This needs the fields of all objects read and the
  // references set before the first Awake; otherwise it would be 0 or -1.
  EXPECT_EQ(l->awakeSawPeerCount, 7);
  ASSERT_EQ(l->list.size(), 2u);
  EXPECT_EQ(l->list[1].Get(), l->other.Get());
  EXPECT_EQ(engine->ObjectCount(), 3u);
}

// Each row pairs a faulty document with pieces its message must contain. Nested places are given
// in full: a child object as 'P/A', a struct member as 'stats.hp'. Values are not converted to
// fit, so 1.5 for an int is refused rather than rounded, and a reference to a missing component
// counts as a fault just like one to a missing object.
TEST_F(SceneTest, BrokenFilesAreRefusedNamingFileObjectComponentAndField) {
  struct Case {
    const char* doc;
    std::vector<const char*> mentions;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", {"scenes/T.json", "'A'", "Nope"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"cuont": 1}}]}]})",
       {"'A'", "'Linker'", "'cuont'", "unknown field"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"count": "x"}}]}]})",
       {"'A'", "'Linker'", "'count'", "expected int"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"count": 1.5}}]}]})", {"'count'"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"stats": {"hp": true}}}]}]})",
       {"'stats.hp'", "expected int"}},
      {R"({"objects": [{"name": "P", "children": [{"name": "A", "components": [{"type": "Linker", "fields": {"other": "Gone"}}]}]}]})",
       {"'P/A'", "'Linker'", "'other'", "'Gone'"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Linker", "fields": {"peer": "A:Keeper"}}]}]})",
       {"'peer'", "Keeper"}},
      {R"({"objects": [{"name": "A", "tag": "Playr"}]})", {"'A'", "Playr"}},
      {R"({"objects": [{"name": "A", "layer": "Sky"}]})", {"'A'", "Sky"}},
      {R"({"objects": [{"name": "A", "postion": [0, 0]}]})", {"'A'", "postion"}},
      {R"({"objects": [{"name": "A", "template": "Missing"}]})", {"'A'", "Missing"}},
      {R"({"things": []})", {"things"}},
  };
  for (const auto& c : cases) {
    const std::string err = LoadError(c.doc);
    ASSERT_FALSE(err.empty()) << c.doc;
    for (const char* m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
    // Holds for faults found late as well, such as an unresolved reference, so the loader cannot
    // leave half a scene in the engine.
    EXPECT_EQ(engine->ObjectCount(), 0u) << "a refused file leaves nothing behind: " << c.doc;
  }
}

// The scene loader reads maps only through the importer the app registers; without one a scene
// naming a map is refused, naming the scene and the map, and nothing is built.
TEST_F(SceneTest, AMapNeedsTheRegisteredImporter) {
  int imported = 0;
  // The importer belongs to SceneLoader and not to one engine, so it would outlast this test. It
  // also captures a local by reference, so it has to be removed before the test returns.
  SceneLoader::SetMapImporter([&imported](Engine&, const std::string& map) {
    ++imported;
    return Json::array({{{"name", "From " + map}}});
  });
  auto roots = engine->LoadSceneJson(Json::parse(R"({"map": "maps/t.tmj", "objects": [{"name": "Own"}]})"), "scenes/T.json");
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name, "From maps/t.tmj") << "the map's objects come first";
  EXPECT_EQ(roots[1]->name, "Own");
  EXPECT_EQ(imported, 1);

  // Removes the importer, which both sets up the refusal below and ends the use of the captured
  // counter.
  SceneLoader::SetMapImporter(nullptr);
  const std::string err = LoadError(R"({"map": "maps/t.tmj", "objects": [{"name": "Own"}]})");
  EXPECT_NE(err.find("scenes/T.json"), std::string::npos) << err;
  EXPECT_NE(err.find("maps/t.tmj"), std::string::npos) << err;
  EXPECT_NE(err.find("no map importer"), std::string::npos) << err;
  EXPECT_EQ(engine->ObjectCount(), 2u) << "only the first load's objects";
}

TEST_F(SceneTest, TemplatesInstantiateWithoutRotationAndTakeOverrides) {
  // The file gives a rotation of 45, which Instantiate must ignore in favour of none. "Tip" is
  // resolved within the new copy, so each instance refers to its own child.
  files["templates/Bullet.json"] = R"({"name": "Bullet", "rotation": 45, "tag": "Coin",
    "components": [{"type": "Linker", "fields": {"count": 1, "other": "Tip"}}],
    "children": [{"name": "Tip", "position": [0.5, 0]}]})";
  GameObject* b = engine->Instantiate("Bullet", {3, 4, 0});
  EXPECT_EQ(b->transform()->position(), Vec3(3, 4, 0));
  EXPECT_EQ(b->transform()->rotation(), 0);
  auto* l = b->GetComponent<Linker>();
  EXPECT_EQ(l->other.Get(), b->transform()->Find("Tip")->gameObject());
  // The child sits at (0.5, 0) from a parent at (3, 4), giving (3.5, 4). Had the 45 degrees been
  // kept, the offset would have been turned and this would fail.
  EXPECT_EQ(l->other->transform()->position(), Vec3(3.5f, 4, 0));

  // Overrides apply to the template's root unless "object" names a child. Their references are
  // looked up in the scene, so "Other:Linker" reaches an object the template knows nothing about.
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
    {"template": "Bullet", "name": "B2", "position": [1, 1],
     "overrides": [{"component": "Linker", "fields": {"count": 9, "peer": "Other:Linker"}},
                   {"object": "Tip", "active": false}]},
    {"name": "Other", "components": [{"type": "Linker"}]}]})"),
                                     "scenes/T.json");
  auto* l2 = roots[0]->GetComponent<Linker>();
  EXPECT_EQ(roots[0]->name, "B2");
  EXPECT_EQ(l2->count, 9);
  EXPECT_EQ(l2->peer.Get(), roots[1]->GetComponent<Linker>());
  EXPECT_FALSE(roots[0]->transform()->Find("Tip")->gameObject()->activeSelf());

  // A template built on itself would expand without end, so the loader stops at a nesting limit
  // and reports it as an error.
  files["templates/Loop.json"] = R"({"template": "Loop"})";
  EXPECT_NE(LoadError(R"({"objects": [{"template": "Loop"}]})").find("nested too deeply"), std::string::npos);
}

TEST_F(SceneTest, SceneLoadsHappenAtFrameEndAndKeepPersistentObjects) {
  files["scenes/A.json"] = R"({"objects": [{"name": "Store", "components": [{"type": "Keeper"}]}, {"name": "InA"}]})";
  files["scenes/B.json"] = R"({"objects": [{"name": "InB"}]})";
  engine->LoadSceneNow("A");
  EXPECT_EQ(engine->activeScene().name, "A");
  EXPECT_EQ(engine->activeScene().buildIndex, 0);
  // A Ref turns false once its object is gone, so it can be tested safely after the scene change,
  // where a plain pointer would dangle.
  Ref<GameObject> inA = engine->Find("InA");
  engine->LoadScene("B");
  EXPECT_TRUE(inA);  // not before the frame ends
  Frames(1);
  EXPECT_FALSE(inA);
  EXPECT_EQ(engine->activeScene().name, "B");
  EXPECT_NE(engine->Find("Store"), nullptr);
  EXPECT_NE(engine->Find("InB"), nullptr);
  // Scenes can also be chosen by build index, and 0 is the one reported for A above.
  engine->LoadScene(0);
  Frames(1);
  EXPECT_EQ(engine->activeScene().name, "A");
  EXPECT_EQ(engine->ObjectCount(), 3u);  // the first Store kept, a second one loaded with A

  // An unknown name or index throws at the call itself and does not wait for the end of the frame.
  EXPECT_THROW(engine->LoadScene("Nowhere"), SceneError);
  EXPECT_THROW(engine->LoadScene(7), SceneError);
  // A broken scene file leaves the running scene as it was.
  files["scenes/C.json"] = R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})";
  EXPECT_THROW(engine->LoadSceneNow("C"), SceneError);
  EXPECT_EQ(engine->activeScene().name, "A");
  EXPECT_EQ(engine->ObjectCount(), 3u);
}

// A persistent object's delayed destroy outlives a scene load and falls due on time.
TEST_F(SceneTest, DelayedDestroyOfAPersistentObjectSurvivesASceneLoad) {
  files["scenes/A.json"] = R"({"objects": [{"name": "InA"}]})";
  files["scenes/B.json"] = R"({"objects": [{"name": "InB"}]})";
  engine->LoadSceneNow("A");
  GameObject* keeper = engine->CreateObject("Keeper");
  engine->DontDestroyOnLoad(keeper);
  Ref<GameObject> kept = keeper;
  engine->Destroy(keeper, 0.5f);
  Ref<GameObject> inA = engine->Find("InA");
  // This object also has a destroy pending, but it leaves with scene A first. The pending entry
  // must then do nothing when its time comes.
  engine->Destroy(inA.Get(), 0.5f);
  engine->LoadScene("B");
  Frames(1);
  EXPECT_FALSE(inA);
  EXPECT_TRUE(kept);
  // One frame has run already, so this makes 29 of 1/60 s, about 0.483 s and still short of the
  // delay. The next frame reaches 30/60, exactly 0.5 s.
  Frames(28);  // game time 29/60
  EXPECT_TRUE(kept);
  Frames(1);  // 0.5 s
  EXPECT_FALSE(kept);
}

// Numbers that would break the physics world are refused with the object, component and field.
TEST_F(SceneTest, NumbersOutOfRangeAreRefusedNamingTheField) {
  files["templates/Box.json"] = R"({"name": "Box", "components": [{"type": "Linker"}]})";
  // The rows mix numbers too large for a float, such as 1e39, with ones that a float can hold but
  // the loader still refuses, such as 2e6 in an offset. The same limits must apply whether a value
  // stands in the object, in a nested struct or in a template's overrides, and whether a vector
  // comes as an array or by members.
  struct Case {
    const char* objects;
    std::vector<const char*> parts;
  } cases[] = {
      {R"({"name": "A", "position": [1e300, 0]})", {"'A'", "position", "out of range"}},
      {R"({"name": "A", "position": [0, 1e41, 0]})", {"'A'", "position", "out of range"}},
      {R"({"name": "A", "rotation": 1e300})", {"'A'", "rotation", "out of range"}},
      {R"({"name": "A", "scale": [2, -1e9]})", {"'A'", "scale", "out of range"}},
      {R"({"name": "A", "components": [{"type": "Linker", "fields": {"offset": [0, 2e6]}}]})",
       {"'A'", "Linker", "'offset'", "out of range"}},
      {R"({"name": "A", "components": [{"type": "Linker", "fields": {"stats": {"speed": -1e30}}}]})",
       {"Linker", "stats.speed", "out of range"}},
      {R"({"template": "Box", "name": "B", "position": [-1e300, 0]})", {"'B'", "position"}},
      {R"({"template": "Box", "name": "B", "overrides": [{"component": "Linker", "fields": {"offset": [1e39, 0]}}]})",
       {"Linker", "'offset'", "out of range"}},
      {R"({"template": "Box", "name": "B", "overrides": [{"component": "Linker", "fields": {"offset": {"y": 1e39}}}]})",
       {"Linker", "'offset'", "out of range"}},
      {R"({"name": "A", "components": [{"type": "Linker", "fields": {"offset": {"w": 1}}}]})",
       {"Linker", "'offset'", "unknown member 'w'"}},
      {R"({"name": "A", "components": [{"type": "Linker", "fields": {"offset": {"x": "left"}}}]})",
       {"Linker", "'offset'", "member 'x'", "must be a number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    const std::string e = LoadError(std::string(R"({"objects": [)") + c.objects + "]}");
    ASSERT_FALSE(e.empty()) << "accepted";
    EXPECT_NE(e.find("scenes/T.json"), std::string::npos) << e;
    for (const char* part : c.parts) EXPECT_NE(e.find(part), std::string::npos) << e;
  }
  // The largest numbers a level uses still load.
  EXPECT_EQ(LoadError(R"({"objects": [{"name": "A", "position": [999999, -999999], "rotation": 720}]})"), "");
}

// A vector given by its members (as a map's Vec2 property arrives) sets those it names; the
// others keep the template's value.
TEST_F(SceneTest, AVectorByMembersKeepsTheOnesItLeavesOut) {
  files["templates/Box.json"] = R"({"name": "Box", "components": [{"type": "Linker", "fields": {"offset": [1, 2, 3]}}]})";
  // The three cases override one, all and none of the members of (1, 2, 3). An empty object is
  // valid and changes nothing.
  auto roots = engine->LoadSceneJson(Json::parse(R"({"objects": [
    {"template": "Box", "name": "Y", "overrides": [{"component": "Linker", "fields": {"offset": {"y": 5}}}]},
    {"template": "Box", "name": "All", "overrides": [{"component": "Linker", "fields": {"offset": {"x": 7, "y": 8, "z": 9}}}]},
    {"template": "Box", "name": "None", "overrides": [{"component": "Linker", "fields": {"offset": {}}}]}]})"),
                                     "scenes/T.json");
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->GetComponent<Linker>()->offset, Vec3(1, 5, 3));
  EXPECT_EQ(roots[1]->GetComponent<Linker>()->offset, Vec3(7, 8, 9));
  EXPECT_EQ(roots[2]->GetComponent<Linker>()->offset, Vec3(1, 2, 3));
}

TEST_F(SceneTest, MethodsBindByName) {
  auto* l = engine->CreateObject("x")->AddComponent<Linker>();
  const TypeInfo& t = l->Type();
  // self turns the component pointer into the one the bound method expects, so it must come from
  // the same TypeInfo as the method. Bump adds 1 and Add adds 5, which gives the 6 below.
  t.FindMethod("Bump")->call(t.self(l), nullptr);
  t.FindMethod("Add")->call(t.self(l), 5);
  EXPECT_EQ(l->count, 6);
  // The JSON argument is checked against the parameter's type, so a string for an int throws
  // instead of calling the method with a made-up value.
  EXPECT_THROW(t.FindMethod("Add")->call(t.self(l), "five"), FieldError);
  // An unknown name gives null and does not throw, so callers have to check before using the
  // result.
  EXPECT_EQ(t.FindMethod("Nope"), nullptr);
}

// project.json: a key the engine does not know (a typo of "scenes" or "layers") is named, not skipped.
TEST(ProjectSettingsTest, UnknownKeysAreRefusedByName) {
  const std::string file = "assets/project.json";
  // The document is already parsed; the path is passed along so that an error can name the file.
  // This one uses five accepted keys together, to show that the refusals below come from the key
  // and not from the rest.
  const ProjectSettings ok = ProjectSettings::FromJson(
      Json::parse(R"({"tags": ["Coin"], "layers": ["Default"], "collisionMatrix": {}, "scenes": ["Boot"], "input": {}})"), file);
  EXPECT_EQ(ok.scenes, std::vector<std::string>{"Boot"});
  struct Case {
    const char* doc;
    // Keys are matched with their case, so "Scenes" is unknown even beside a correct "scenes".
    const char* key;
  } cases[] = {{R"({"scenes": ["Boot"], "layer": ["Ground"]})", "layer"},
               {R"({"Scenes": ["Boot"], "scenes": ["Boot"]})", "Scenes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    try {
      ProjectSettings::FromJson(Json::parse(c.doc), file);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(file), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("unknown key '") + c.key + "'"), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace td
