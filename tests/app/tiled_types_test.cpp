#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/TiledTypes.h"
#include "engine/EngineFixture.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace td::app {
namespace {

namespace fs = std::filesystem;

// A plain struct, not a component. Its field comes out flattened under the owner's name, as
// TypesProbe.stats.hp.
struct ProbeStats {
  int hp = 3;
  static void Describe(Fields<ProbeStats>& f) { f.field("hp", &ProbeStats::hp); }
};

class TypesProbe : public Behaviour {
  TD_COMPONENT(TypesProbe)
  float speed = 0.4f;
  int count = 2;
  bool armed = true;
  std::string label = "x";
  // The expected text puts alpha first: 0.5 of 255 rounds to 128, hex 80, followed by ff0000 for
  // red.
  Color tint{1, 0, 0, 0.5f};
  Vec2 size{1, 2};
  Ref<GameObject> target;
  ProbeStats stats;
  static void Describe(Fields<TypesProbe>& f) {
    f.field("speed", &TypesProbe::speed)
        .field("count", &TypesProbe::count)
        .field("armed", &TypesProbe::armed)
        .field("label", &TypesProbe::label)
        .field("tint", &TypesProbe::tint)
        .field("size", &TypesProbe::size)
        .field("target", &TypesProbe::target)
        .field("stats", &TypesProbe::stats);
  }
};

class TiledTypesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterComponent<TypesProbe>();
    dir = fs::temp_directory_path() / ("thistledown-types-" + std::to_string(::getpid()));
    fs::create_directories(dir / "templates");
    engine->SetAssetsDir(dir.string());
    // Makes the engine read the real files written by Template. A file that cannot be opened reads
    // as empty text, so existence has its own callback.
    engine->SetAssetReader(
        [](const std::string& p) {
          std::ifstream f(p);
          return std::string(std::istreambuf_iterator<char>(f), {});
        },
        [](const std::string& p) { return fs::exists(p); });
  }
  void TearDown() override {
    fs::remove_all(dir);
    EngineTest::TearDown();
  }
  void Template(const std::string& name, const std::string& text) { std::ofstream(dir / "templates" / (name + ".json")) << text; }
  fs::path dir;
};

class LinkProbe : public Behaviour {
  TD_COMPONENT(LinkProbe)
  RigidbodyType2D kind = RigidbodyType2D::Kinematic;
  Ref<Transform> feet, bound;
  static void Describe(Fields<LinkProbe>& f) {
    f.field("kind", &LinkProbe::kind).field("feet", &LinkProbe::feet).field("bound", &LinkProbe::bound);
  }
};

// Enumerations are Tiled enums shown by name; a link to another object is Tiled's object picker,
// a link the template makes inside itself is not offered (a resolved export must not break it);
// objects the game makes while playing (effects, bullets) are no classes; each class has a colour.
TEST_F(TiledTypesTest, EnumsByNameObjectLinksAndOnlyWhatAMapPlaces) {
  RegisterComponent<LinkProbe>();
  RegisterComponent<BoxCollider2D>();
  Template("Beetle", R"({"name": "Beetle", "components": [{"type": "LinkProbe", "fields": {"feet": "."}}]})");
  Template("Rock", R"({"name": "Rock", "components": [{"type": "LinkProbe", "fields": {"kind": 2}}, {"type": "BoxCollider2D"}]})");
  Template("Spark", R"({"name": "Spark", "components": [{"type": "DestroyWithDelay"}]})");
  const TiledTypes t = MakeTiledTypes(*engine, "types.json");
  ASSERT_EQ(t.objectTypes.size(), 2u) << t.objectTypes.dump(1);
  const nlohmann::ordered_json& types = t.project["propertyTypes"];
  ASSERT_EQ(types.size(), 4u) << types.dump(1);  // the enum, Vec2 (the collider's offset), Beetle, Rock
  EXPECT_EQ(types[0]["type"], "enum");
  EXPECT_EQ(types[0]["name"], "LinkProbe.kind");
  EXPECT_EQ(types[0]["values"], nlohmann::ordered_json::array({"Dynamic", "Kinematic", "Static"}));
  EXPECT_EQ(types[0]["storageType"], "string");
  auto members = [&](int i) {
    std::map<std::string, nlohmann::json> m;
    for (const auto& p : types[i]["members"]) m[p["name"]] = nlohmann::json(p);
    return m;
  };
  EXPECT_EQ(types[1]["name"], "Vec2");
  const auto beetle = members(2), rock = members(3);
  EXPECT_EQ(beetle.count("LinkProbe.feet"), 0u);
  EXPECT_EQ(beetle.at("LinkProbe.bound")["type"], "object");
  EXPECT_EQ(beetle.at("LinkProbe.kind")["propertyType"], "LinkProbe.kind");
  EXPECT_EQ(beetle.at("LinkProbe.kind")["value"], "Kinematic");
  EXPECT_EQ(rock.at("LinkProbe.kind")["value"], "Static");
  EXPECT_EQ(rock.at("LinkProbe.feet")["type"], "object");
  // A collider's size is the rectangle drawn: a default would contradict it in a resolved export.
  EXPECT_EQ(rock.count("BoxCollider2D.size"), 0u);
  EXPECT_EQ(rock.at("BoxCollider2D.offset")["propertyType"], "Vec2");
  EXPECT_NE(types[2]["color"], types[3]["color"]);
  // The object types file, which Tiled 1.8 resolves an object's type from, names the enum too.
  bool named = false;
  for (const auto& p : t.objectTypes[0]["properties"])
    if (p["name"] == "LinkProbe.kind") named = p.value("propertytype", "") == "LinkProbe.kind";
  EXPECT_TRUE(named) << t.objectTypes[0].dump(1);
}

// Types and defaults as the map importer reads them; the template's own value beats the
// component's default; nested templates count; UI and cameras are not placed from maps.
TEST_F(TiledTypesTest, OneClassPerPlaceableTemplateWithTypedDefaults) {
  Template("Base", R"({"name": "Base", "components": [{"type": "TypesProbe", "fields": {"count": 7}}]})");
  Template("Walker", R"({"template": "Base", "name": "Walker"})");
  Template("Panel", R"({"name": "Panel", "components": [{"type": "Canvas"}, {"type": "TypesProbe"}]})");
  Template("Eye", R"({"name": "Eye", "components": [{"type": "Camera"}]})");
  const TiledTypes t = MakeTiledTypes(*engine, "types.json");
  ASSERT_EQ(t.objectTypes.size(), 2u) << t.objectTypes.dump(1);
  EXPECT_EQ(t.objectTypes[0]["name"], "Base");
  EXPECT_EQ(t.objectTypes[1]["name"], "Walker");
  std::map<std::string, std::pair<std::string, nlohmann::json>> props;
  for (const auto& p : t.objectTypes[1]["properties"]) props[p["name"]] = {p["type"], nlohmann::json(p["value"])};
  const std::map<std::string, std::pair<std::string, nlohmann::json>> want = {
      {"TypesProbe.speed", {"float", 0.4}},        {"TypesProbe.count", {"int", 7}},
      {"TypesProbe.armed", {"bool", true}},        {"TypesProbe.label", {"string", "x"}},
      {"TypesProbe.tint", {"color", "#80ff0000"}}, {"TypesProbe.size", {"class", {{"x", 1.0}, {"y", 2.0}}}},
      {"TypesProbe.target", {"object", 0}},        {"TypesProbe.stats.hp", {"int", 3}},
  };
  EXPECT_EQ(props, want);
  EXPECT_EQ(t.project["objectTypesFile"], "types.json");
  // A vector is the class Vec2, two numbers to type, in the project and in the object types
  // file (which Tiled 1.8 gives an object by its type), there named by "propertytype".
  using OJson = nlohmann::ordered_json;
  const OJson& types = t.project["propertyTypes"];
  ASSERT_EQ(types.size(), 3u) << types.dump(1);
  EXPECT_EQ(types[0]["name"], "Vec2");
  EXPECT_EQ(types[0]["type"], "class");
  EXPECT_EQ(types[0]["members"], OJson::parse(R"([{"name": "x", "type": "float", "value": 0.0},
                                                  {"name": "y", "type": "float", "value": 0.0}])"));
  EXPECT_EQ(types[2]["name"], "Walker");
  const OJson& members = types[2]["members"];
  ASSERT_EQ(members.size(), t.objectTypes[1]["properties"].size());
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].dump());
    if (members[i]["name"] == "TypesProbe.size") {
      EXPECT_EQ(members[i], OJson::parse(R"({"name": "TypesProbe.size", "type": "class", "propertyType": "Vec2",
                                             "value": {"x": 1.0, "y": 2.0}})"));
      EXPECT_EQ(t.objectTypes[1]["properties"][i], OJson::parse(R"({"name": "TypesProbe.size", "type": "class",
                                             "propertytype": "Vec2", "value": {"x": 1.0, "y": 2.0}})"));
    } else {
      EXPECT_EQ(members[i], t.objectTypes[1]["properties"][i]);
    }
  }
}

}  // namespace
}  // namespace td::app
