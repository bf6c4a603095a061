#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/EngineFixture.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/tiled/TileTags.h"
#include "engine/tiled/TiledMap.h"
#include "engine/tiled/TiledXml.h"

namespace td {
namespace {

// The unnamed namespace closes right after this enum because the specialisation of EnumNames has
// to stand in td itself, not in a namespace nested inside it.
enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

}  // namespace

// Read by name, as the physics' own body types are.
template <>
struct EnumNames<BodyType> {
  static constexpr std::array<std::pair<std::string_view, BodyType>, 3> values{
      {{"Dynamic", BodyType::Dynamic}, {"Kinematic", BodyType::Kinematic}, {"Static", BodyType::Static}}};
};

namespace {

// Stand-ins with the scene names and fields of the physics and drawing components.
class Rigidbody2D : public Component {
  TD_COMPONENT(Rigidbody2D)
  BodyType bodyType = BodyType::Dynamic;
  float mass = 1, gravityScale = 1;
  bool fixedRotation = false;
  // Ties each name used in scene files to its member, so that "bodyType": "Static" in a template
  // reaches bodyType through the names listed above.
  static void Describe(Fields<Rigidbody2D>& f) {
    f.field("bodyType", &Rigidbody2D::bodyType)
        .field("mass", &Rigidbody2D::mass)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("fixedRotation", &Rigidbody2D::fixedRotation);
  }
};

// A box centred on its object. The default size of 1 x 1 matters to the Zone test: that template
// names no size, and a point placing it must still show 1.
class BoxCollider2D : public Component {
  TD_COMPONENT(BoxCollider2D)
  Vec2 offset, size{1, 1};
  bool isTrigger = false, oneWay = false;
  float friction = 0.4f;
  static void Describe(Fields<BoxCollider2D>& f) {
    f.field("offset", &BoxCollider2D::offset)
        .field("size", &BoxCollider2D::size)
        .field("isTrigger", &BoxCollider2D::isTrigger)
        .field("oneWay", &BoxCollider2D::oneWay)
        .field("friction", &BoxCollider2D::friction);
  }
};

// Points are relative to the object's position, as the slope tile shows: the object sits at the
// cell's centre and its points run from -0.5 to 0.5. Polygons set loop to close the outline;
// polylines leave it off.
class EdgeCollider2D : public Component {
  TD_COMPONENT(EdgeCollider2D)
  std::vector<Vec2> points;
  bool loop = false;
  static void Describe(Fields<EdgeCollider2D>& f) {
    f.field("points", &EdgeCollider2D::points).field("loop", &EdgeCollider2D::loop);
  }
};

// Receives the frame of a tile object or a breakable tile, together with the tile's flips. Its
// sortingOrder is compared with the layer's value, not the template's.
class SpriteRenderer : public Component {
  TD_COMPONENT(SpriteRenderer)
  std::string sprite;
  bool flipX = false, flipY = false;
  Color color;
  int sortingOrder = 0;
  static void Describe(Fields<SpriteRenderer>& f) {
    f.field("sprite", &SpriteRenderer::sprite)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
  }
};

// A struct inside a component, there to be reached by a longer path such as "Mover.stats.hp".
struct Stats {
  int hp = 0;
  float armour = 0;
  static void Describe(Fields<Stats>& f) { f.field("hp", &Stats::hp).field("armour", &Stats::armour); }
};

// Holds one field of each kind that the property tests set: number, text, colour, vector, nested
// struct and reference to another object.
class Mover : public Behaviour {
  TD_COMPONENT(Mover)
  float speed = 0;
  std::string label;
  Color tint;
  Vec2 offset;
  Stats stats;
  // Can be given as a name or path in text, such as "Camera" or "Hero/Gun", or as the id of
  // another Tiled object.
  Ref<GameObject> target;
  static void Describe(Fields<Mover>& f) {
    f.field("speed", &Mover::speed)
        .field("label", &Mover::label)
        .field("tint", &Mover::tint)
        .field("offset", &Mover::offset)
        .field("stats", &Mover::stats)
        .field("target", &Mover::target);
  }
};

// Shares the name "speed" with Mover on purpose, so that a bare "speed" is ambiguous on the Twin
// template, which carries both. On Hero it sits on the Gun child and is reached with the prefix
// "Gun:".
class Jumper : public Behaviour {
  TD_COMPONENT(Jumper)
  float speed = 0;
  int rate = 0;
  static void Describe(Fields<Jumper>& f) { f.field("speed", &Jumper::speed).field("rate", &Jumper::rate); }
};

// tiles.tsj-like tileset: 1 ground, 2 crate (Breakable), 3 water (not solid), 4 spikes (Enemy),
// 5 grass (decoration), 6 a tile without a frame.
constexpr const char* kTileset = R"({"type": "tileset", "name": "t", "tilewidth": 32, "tileheight": 32, "tilecount": 8,
  "tiles": [
    {"id": 0, "properties": [{"name": "frame", "type": "string", "value": "ground"}, {"name": "solid", "type": "bool", "value": true}, {"name": "tag", "type": "string", "value": "Ground"}]},
    {"id": 1, "properties": [{"name": "frame", "type": "string", "value": "crate"}, {"name": "solid", "type": "bool", "value": true}, {"name": "tag", "type": "string", "value": "Breakable"}]},
    {"id": 2, "properties": [{"name": "frame", "type": "string", "value": "water"}, {"name": "solid", "type": "bool", "value": false}, {"name": "tag", "type": "string", "value": "Water"}]},
    {"id": 3, "properties": [{"name": "frame", "type": "string", "value": "spikes"}, {"name": "solid", "type": "bool", "value": true}, {"name": "tag", "type": "string", "value": "Enemy"}]},
    {"id": 4, "properties": [{"name": "frame", "type": "string", "value": "grass"}, {"name": "solid", "type": "bool", "value": false}, {"name": "tag", "type": "string", "value": "Untagged"}]},
    {"id": 5, "properties": [{"name": "solid", "type": "bool", "value": true}]}
  ]})";

// A crate as the game builds one: a solid box with its picture, and a slightly taller
// "Breakable" trigger child that a head reaching it breaks.
constexpr const char* kCrate = R"({"name": "Crate", "layer": "Ground", "tag": "Ground",
  "components": [{"type": "Rigidbody2D", "fields": {"bodyType": "Static"}}, {"type": "BoxCollider2D", "fields": {"size": [1, 1]}},
    {"type": "SpriteRenderer", "fields": {"sprite": "box", "sortingOrder": 5}}],
  "children": [{"name": "BreakVolume", "tag": "Breakable", "layer": "Ground",
    "components": [{"type": "BoxCollider2D", "fields": {"size": [0.9, 1.12], "isTrigger": true}}]}]})";

// Gives each test an engine with a project, a tileset and templates already in place, plus helpers
// to build, load and inspect maps. Tests may overwrite entries of files before loading, which is
// how they vary a template or tileset.
class TiledMapTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    // Has to run first: the code below uses the engine and the file table.
    EngineTest::SetUp();
    // The real types may be registered under these names; put them back afterwards.
    for (const char* n : {"Rigidbody2D", "BoxCollider2D", "EdgeCollider2D", "SpriteRenderer", "TilemapRenderer"})
      saved_.push_back(TypeRegistry::Find(n));
    RegisterComponent<Rigidbody2D>();
    RegisterComponent<BoxCollider2D>();
    RegisterComponent<EdgeCollider2D>();
    RegisterComponent<SpriteRenderer>();
    RegisterComponent<TilemapRenderer>();
    RegisterComponent<Mover>();
    RegisterComponent<Jumper>();
    ProjectSettings p;
    // Scene "A" has to be listed for the reload test, which loads it by name.
    p.scenes = {"A"};
    p.tags = {"Player", "Enemy", "Ground", "Water", "Breakable", "Platform"};
    // Layers are checked by number later on: 8 is "Ground" and 11 is "Platform". Moving a name to
    // another slot breaks those checks.
    p.layers.resize(32);
    p.layers[0] = "Default";
    p.layers[4] = "Water";
    p.layers[8] = "Ground";
    p.layers[11] = "Platform";
    engine->SetProject(p);
    // The maps name their tileset as "t.tsj", which is resolved beside the map, hence the maps/
    // folder.
    files["maps/t.tsj"] = kTileset;
    // What the tags mean, as the game declares them.
    TileTags::DeclareHazard("Water");
    // A hazard tag makes trigger volumes of its tiles whatever their "solid" property says: water
    // is not solid in the tileset and gets one all the same.
    TileTags::DeclareHazard("Enemy");
    // Tiles tagged "Breakable" become instances of templates/Crate.json. These declarations are
    // made again for each test, which works because repeating the same one is accepted.
    TileTags::DeclareTemplate("Breakable", "Crate");
    files["templates/Crate.json"] = kCrate;
    // Mover is on the root and Jumper on the child, so a bare property name finds a single match
    // on the root and the child needs its prefix.
    files["templates/Hero.json"] = R"({"name": "Hero", "components": [{"type": "Mover"}],
      "children": [{"name": "Gun", "components": [{"type": "Jumper"}]}]})";
    // Both components sit on one object, which makes a bare "speed" ambiguous.
    files["templates/Twin.json"] = R"({"name": "Twin", "components": [{"type": "Mover"}, {"type": "Jumper"}]})";
  }
  void TearDown() override {
    // A null entry stands for a name that was not registered before SetUp, so there is nothing to
    // put back for it.
    for (const TypeInfo* t : saved_)
      if (t) TypeRegistry::Add(*t);
    EngineTest::TearDown();
  }

  // A 10x5 map of 32 px tiles (160 px high) with the given layers.
  static Json Map(Json layers, int w = 10, int h = 5) {
    // With firstgid 1, cell number n shows tile n - 1 of the tileset, and 0 is an empty cell. The
    // width and height here are the map's; each tile layer states its own, and a test that lets
    // the two differ expects a refusal.
    return {{"type", "map"},
            {"orientation", "orthogonal"},
            {"infinite", false},
            {"width", w},
            {"height", h},
            {"tilewidth", 32},
            {"tileheight", 32},
            {"tilesets", Json::array({{{"firstgid", 1}, {"source", "t.tsj"}}})},
            {"layers", std::move(layers)}};
  }
  // The extra keys are merged in last, so they can add an offset or replace one of the defaults.
  static Json Objects(Json objects, Json extra = Json::object()) {
    Json l = {{"id", 50}, {"name", "Objects"}, {"type", "objectgroup"}, {"objects", std::move(objects)}};
    l.update(extra);
    return l;
  }
  // Cells run row by row from the top. They are long long because the flip flags reach 0x80000000,
  // which does not fit a signed 32-bit number. Tests of encoded layers pass an empty list and set
  // "data" afterwards.
  static Json Tiles(const std::string& name, int w, int h, std::vector<long long> data, Json props = Json::array()) {
    return {{"id", 60},    {"name", name}, {"type", "tilelayer"}, {"width", w},
            {"height", h}, {"data", data}, {"properties", props}};
  }
  // The shape in which Tiled stores a custom property. The type matters as well as the value:
  // "color" and "object" values are read differently from plain text and numbers.
  static Json Prop(const std::string& name, const std::string& type, Json value) {
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
  }

  // Stores the map where the scene text points, then loads that scene. The returned roots hold the
  // map's objects first and the scene's own after them.
  std::vector<GameObject*> Load(const Json& map, const std::string& sceneObjects = "[]") {
    files["maps/t.tmj"] = map.dump();
    return engine->LoadSceneJson(Json::parse(R"({"map": "maps/t.tmj", "objects": )" + sceneObjects + "}"), "scenes/T.json");
  }
  // Returns the message of a SceneError, or empty text when the map loads. Another kind of
  // exception passes through and fails the test. The map is written to maps/t.tmj even when
  // mapPath names a different file, which lets a case point at a missing or forbidden path.
  std::string LoadError(const Json& map, const std::string& mapPath = "maps/t.tmj") {
    files["maps/t.tmj"] = map.dump();
    try {
      engine->LoadSceneJson({{"map", mapPath}, {"objects", Json::array()}}, "scenes/T.json");
    } catch (const SceneError& e) {
      return e.what();
    }
    return "";
  }
  // What importing a map file says; empty when it loads.
  std::string ErrorOf(const std::string& mapPath) {
    // Calls the importer directly, without a scene around it, so no objects are built and the
    // scene loader's own checks play no part.
    try {
      ImportTiledMap(*engine, mapPath);
    } catch (const SceneError& e) {
      return e.what();
    }
    return "";
  }
  // The frame a layer's tile map shows in a cell; empty for none.
  static std::string FrameAt(GameObject* layer, int col, int row) {
    // A missing layer or renderer gives empty text too, so an empty result speaks of an empty cell
    // only once the layer is known to exist.
    auto* tm = layer ? layer->GetComponent<TilemapRenderer>() : nullptr;
    return tm ? tm->FrameOf(tm->Cell(col, row)) : std::string();
  }
  // Looks at the roots only, not at their children, and returns the first match or null.
  static GameObject* Root(const std::vector<GameObject*>& roots, const std::string& name) {
    for (GameObject* r : roots)
      if (r->name == name) return r;
    return nullptr;
  }

  std::vector<const TypeInfo*> saved_;
};

TEST_F(TiledMapTest, ObjectsLandAtTheirWorldPositions) {
  // Pixels become world units as x / 32 and (160 - y) / 32, so the point at (64, 32) lands at (2,
  // 4). Shapes are placed by their centre: the rectangle's centre is at pixel (64, 80), which
  // gives (2, 2.5).
  struct Case {
    const char* name;
    Json object;  // Tiled pixels, y down, in a map 160 px high
    Vec3 world;
    float rotation;
  } cases[] = {
      {"point", {{"point", true}, {"x", 64}, {"y", 32}}, {2, 4, 0}, 0},
      {"rect", {{"x", 32}, {"y", 64}, {"width", 64}, {"height", 32}}, {2, 2.5f, 0}, 0},
      // Tile objects hang from their bottom-left corner.
      {"tile", {{"gid", 1}, {"x", 96}, {"y", 160}, {"width", 32}, {"height", 32}}, {3.5f, 0.5f, 0}, 0},
      // Turned a quarter clockwise about the top-left corner: it now covers x -32..0, y 0..64.
      {"turned", {{"x", 0}, {"y", 0}, {"width", 64}, {"height", 32}, {"rotation", 90}}, {-0.5f, 4, 0}, -90},
      {"raised",
       {{"point", true}, {"x", 32}, {"y", 128}, {"properties", Json::array({Prop("z", "float", 2.5)})}},
       {1, 1, 2.5f},
       0},
  };
  Json objects = Json::array();
  long long id = 1;
  for (const auto& c : cases) {
    // Works on a copy, since the table is read again after loading to compare the results. Ids
    // count up from 1 and stay clear of 99, which the shifted point uses.
    Json o = c.object;
    o["id"] = id++;
    o["name"] = c.name;
    objects.push_back(o);
  }
  // Offsets of a group and the layer inside it add up.
  Json group = {
      {"id", 70},
      {"name", "G"},
      {"type", "group"},
      {"offsetx", 32},
      {"layers", Json::array({Objects(Json::array({{{"id", 99}, {"name", "shifted"}, {"point", true}, {"x", 0}, {"y", 64}}}),
                                      {{"offsety", 32}})})}};
  auto roots = Load(Map(Json::array({Objects(objects), group})));
  for (const auto& c : cases) {
    GameObject* go = Root(roots, c.name);
    ASSERT_NE(go, nullptr) << c.name;
    const Vec3 p = go->transform()->position();
    EXPECT_NEAR(p.x, c.world.x, 1e-4) << c.name;
    EXPECT_NEAR(p.y, c.world.y, 1e-4) << c.name;
    EXPECT_NEAR(p.z, c.world.z, 1e-4) << c.name;
    // Tiled turns clockwise for positive angles and the engine's y axis points up, so 90 in the
    // map becomes -90 here. The turned rectangle's centre moves from pixel (32, 16) to (-16, 32),
    // which is the expected (-0.5, 4).
    EXPECT_NEAR(go->transform()->rotation(), c.rotation, 1e-4) << c.name;
  }
  ASSERT_NE(Root(roots, "shifted"), nullptr);
  // The point at (0, 64) gains 32 px in x from the group and 32 px in y from the layer, so it lies
  // at (32, 96), which is (1, 2) in the world.
  EXPECT_EQ(Root(roots, "shifted")->transform()->position(), Vec3(1, 2, 0));
  // A class-less tile object is a sprite of its tile.
  EXPECT_EQ(Root(roots, "tile")->GetComponent<SpriteRenderer>()->sprite, "ground");
  EXPECT_EQ(Root(roots, "point")->GetComponent<SpriteRenderer>(), nullptr);
}

// A collider reduced to what the tests compare. Equality is exact, which works because the
// expected centres and sizes are multiples of a quarter tile and have exact float values.
struct Box {
  float x, y, w, h;
  std::string tag;
  bool trigger;
  bool operator==(const Box&) const = default;
};
// Lets googletest print a readable box when lists differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.x << ", " << b.y << ", " << b.w << "x" << b.h << ", " << b.tag << (b.trigger ? ", trigger}" : "}");
}

// Solid cells of one tag merge first along the row, then with the row below when the run there has
// the same columns. In the L shape the two single cells on the left become one 1 x 2 box centred
// at (0.5, 2), while the bottom row of three stays a box of its own because its width differs.
TEST_F(TiledMapTest, SolidTilesMergeIntoFewRectanglesPerTag) {
  // Cell numbers are one above the tile ids in the tileset, so C = 2 is the crate with id 1.
  constexpr long long G = 1, C = 2, W = 3, S = 4, D = 5;
  struct Case {
    const char* name;
    int w, h;
    std::vector<long long> data;
    std::vector<Box> boxes;  // world centre and size, in the order rows then columns
  } cases[] = {
      {"L shape", 3, 3, {G, 0, 0, G, 0, 0, G, G, G}, {{0.5f, 2, 1, 2, "Ground", false}, {1.5f, 0.5f, 3, 1, "Ground", false}}},
      {"two runs", 4, 1, {G, G, 0, G}, {{1, 0.5f, 2, 1, "Ground", false}, {3.5f, 0.5f, 1, 1, "Ground", false}}},
      {"3x2 block", 3, 2, {G, G, G, G, G, G}, {{1.5f, 1, 3, 2, "Ground", false}}},
      {"runs of unequal width stay apart",
       3,
       2,
       {G, G, 0, G, G, G},
       {{1, 1.5f, 2, 1, "Ground", false}, {1.5f, 0.5f, 3, 1, "Ground", false}}},
      {"tags do not mix",
       3,
       1,
       {G, S, G},
       {{0.5f, 0.5f, 1, 1, "Ground", false}, {1.5f, 0.5f, 1, 1, "Enemy", true}, {2.5f, 0.5f, 1, 1, "Ground", false}}},
      // A breakable tile is a crate object of its own (below), not part of the ground.
      {"crates stay apart", 3, 1, {G, C, G}, {{0.5f, 0.5f, 1, 1, "Ground", false}, {2.5f, 0.5f, 1, 1, "Ground", false}}},
      // Hazards are trigger volumes, water too although it is not solid; decoration has none.
      {"hazards and decoration",
       4,
       2,
       {W, W, S, D, W, W, 0, D},
       {{1, 1, 2, 2, "Water", true}, {2.5f, 1.5f, 1, 1, "Enemy", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The map takes the size of the case's layer, since a layer that differs from its map is
    // refused. That also makes the bottom row end at y = 0 whatever the height.
    auto roots = Load(Map(Json::array({Tiles("Ground", c.w, c.h, c.data)}), c.w, c.h));
    ASSERT_EQ(roots.size(), 1u);
    std::vector<Box> got;
    for (Transform* t : roots[0]->transform()->children()) {
      GameObject* go = t->gameObject();
      // Merged colliders are children named "c_" and a number. Crates are children named "t_" with
      // their column and row, and are skipped here.
      if (go->name.rfind("c_", 0) != 0) continue;
      auto* box = go->GetComponent<BoxCollider2D>();
      auto* body = go->GetComponent<Rigidbody2D>();
      ASSERT_TRUE(box && body) << go->name;
      EXPECT_EQ(body->bodyType, BodyType::Static) << go->name;
      EXPECT_EQ(go->layer, 8) << go->name;
      const Vec3 p = t->position();
      got.push_back({p.x, p.y, box->size.x, box->size.y, go->tag, box->isTrigger});
    }
    EXPECT_EQ(got, c.boxes);
    // The roots are destroyed and a frame is run before the next case loads its map, so the cases
    // do not share objects.
    for (GameObject* r : roots) engine->Destroy(r);
    Frames(1);
  }
}

TEST_F(TiledMapTest, TileCellsCarryFramesFlipsAndLayerSettings) {
  // Tiled keeps a tile's flips in the top bits of the cell number: H horizontal, V vertical, D
  // across the diagonal. What remains is the tile, so 2 | H is the crate mirrored left to right.
  const long long H = 0x80000000LL, V = 0x40000000LL, D = 0x20000000LL;
  auto roots =
      Load(Map(Json::array({
                   Tiles("Deco", 4, 2, {0, 5, 0, 0, 2 | H, 1 | V, 1 | D | H, 1 | D},
                         Json::array({Prop("sortingOrder", "int", -1), Prop("collision", "bool", false)})),
                   Tiles("Bricks", 4, 2, {0, 0, 0, 0, 0, 0, 1, 1}, Json::array({Prop("physicsLayer", "string", "Platform")})),
               }),
               4, 2));
  ASSERT_EQ(roots.size(), 2u);
  GameObject* deco = Root(roots, "Deco");
  ASSERT_NE(deco, nullptr);
  // The layer holds a crate tile and solid ground, yet its "collision" property is false, so
  // neither crate objects nor colliders may appear.
  EXPECT_EQ(deco->transform()->childCount(), 0) << "no object per tile, no colliders";
  auto* tm = deco->GetComponent<TilemapRenderer>();
  ASSERT_NE(tm, nullptr);
  EXPECT_EQ(tm->width, 4);
  EXPECT_EQ(tm->height, 2);
  EXPECT_EQ(tm->sortingOrder, -1);
  EXPECT_EQ(tm->transform()->position(), Vec3(0, 0, 0));
  // A stored cell combines a frame number in the low bits with these flip bits, which differ in
  // place from Tiled's own flags. A quarter turn clockwise is the diagonal flip together with the
  // horizontal one.
  constexpr int X = TilemapRenderer::kFlipX, Y = TilemapRenderer::kFlipY, T = TilemapRenderer::kFlipDiagonal;
  struct Cell {
    int col, row;
    const char* frame;  // empty: no tile
    int flips;
  } cells[] = {
      {0, 0, "", 0},       {1, 0, "grass", 0},      {0, 1, "crate", X},
      {1, 1, "ground", Y}, {2, 1, "ground", T | X},  // Tiled's quarter turn clockwise
      {3, 1, "ground", T},                           // mirrored across the diagonal
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c.col) + ", " + std::to_string(c.row));
    EXPECT_EQ(tm->FrameOf(tm->Cell(c.col, c.row)), c.frame);
    // Removing the frame bits leaves the flips alone. The empty cell must come out as 0, with no
    // stray flag.
    EXPECT_EQ(tm->Cell(c.col, c.row) & ~TilemapRenderer::kFrameMask, c.flips);
  }
  EXPECT_EQ(Root(roots, "Bricks")->GetComponent<TilemapRenderer>()->sortingOrder, 0);
  // The two ground tiles at the end of the lower row merge into a single collider, hence one child
  // named "c_0". Its physics layer, 11, comes from the layer's "physicsLayer" property, while its
  // tag is still the tile's own.
  Transform* collider = Root(roots, "Bricks")->transform()->Find("c_0");
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->gameObject()->layer, 11);
  EXPECT_EQ(collider->gameObject()->tag, "Ground");
  EXPECT_EQ(Root(roots, "Bricks")->transform()->childCount(), 1);
}

// A crate painted into a colliding layer breaks alone: its own object, built like the game's
// crates (a solid box with the picture, a "Breakable" trigger child that the head finds).
TEST_F(TiledMapTest, BreakableTilesAreCratesOfTheirOwn) {
  const long long H = 0x80000000LL;
  // The upper row has one mirrored crate in the middle; the lower row has two ground tiles and
  // then a plain crate. The second layer repeats a crate without collision, to show that the
  // layer's setting decides whether an object is built.
  auto roots = Load(Map(Json::array({Tiles("Ground", 3, 2, {0, 2 | H, 0, 1, 1, 2}),
                                     Tiles("Deco", 3, 2, {2, 0, 0, 0, 0, 0}, Json::array({Prop("collision", "bool", false)}))}),
                        3, 2));
  GameObject* ground = Root(roots, "Ground");
  ASSERT_NE(ground, nullptr);
  // Crate objects are named by column and row, so "t_2_1" is column 2, row 1.
  for (const auto& [name, col, row, flipped] : {std::tuple{"t_1_0", 1, 0, true}, std::tuple{"t_2_1", 2, 1, false}}) {
    SCOPED_TRACE(name);
    Transform* t = ground->transform()->Find(name);
    ASSERT_NE(t, nullptr);
    GameObject* crate = t->gameObject();
    // The map is two rows high and y points up, so the centre of row 0 is at 1.5 and that of row 1
    // at 0.5.
    EXPECT_EQ(t->position(), Vec3(static_cast<float>(col) + 0.5f, 1.5f - static_cast<float>(row), 0));
    // The crate's body carries the template's tag. The tile's own tag, "Breakable", serves to
    // choose the template and appears on the trigger child.
    EXPECT_EQ(crate->tag, "Ground");
    ASSERT_NE(crate->GetComponent<SpriteRenderer>(), nullptr);
    EXPECT_EQ(crate->GetComponent<SpriteRenderer>()->sprite, "crate");
    EXPECT_EQ(crate->GetComponent<SpriteRenderer>()->flipX, flipped);
    EXPECT_EQ(crate->GetComponent<SpriteRenderer>()->sortingOrder, 0) << "the layer's, not the template's";
    EXPECT_EQ(crate->layer, 8);
    ASSERT_NE(crate->GetComponent<BoxCollider2D>(), nullptr);
    EXPECT_FALSE(crate->GetComponent<BoxCollider2D>()->isTrigger);
    EXPECT_EQ(crate->GetComponent<Rigidbody2D>()->bodyType, BodyType::Static);
    Transform* volume = t->Find("BreakVolume");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->gameObject()->tag, "Breakable");
    EXPECT_EQ(volume->gameObject()->layer, 8);
    EXPECT_TRUE(volume->gameObject()->GetComponent<BoxCollider2D>()->isTrigger);
    EXPECT_EQ(FrameAt(ground, col, row), "") << "the crate is not drawn twice";
  }
  // Only the ground row is ground; breaking one crate leaves the layer and the other crate.
  EXPECT_EQ(FrameAt(ground, 0, 1), "ground");
  EXPECT_NE(ground->transform()->Find("c_0"), nullptr);
  // The two ground tiles give one collider. A second one would mean that a crate cell had been
  // counted as ground as well.
  EXPECT_EQ(ground->transform()->Find("c_1"), nullptr);
  // Breaks one crate and runs a frame so that the removal is complete before the neighbours are
  // checked.
  engine->Destroy(ground->transform()->Find("t_1_0")->gameObject());
  Frames(1);
  EXPECT_NE(ground->transform()->Find("t_2_1"), nullptr);
  EXPECT_EQ(FrameAt(ground, 0, 1), "ground");
  // Without collision a crate tile is only a picture.
  EXPECT_EQ(FrameAt(Root(roots, "Deco"), 0, 0), "crate");
  EXPECT_EQ(Root(roots, "Deco")->transform()->childCount(), 0);
}

// A breakable tile is the crate template itself: what the template gains, the tile has; the tile
// keeps its picture and its layer's physics layer. A template that cannot show the tile is refused.
TEST_F(TiledMapTest, AnEditToTheCrateTemplateReachesBreakableTiles) {
  // Three edits to the template, each traced in the built tile below: another tag on the root, an
  // added component and a larger trigger on the child.
  Json crate = Json::parse(kCrate);
  crate["tag"] = "Platform";
  crate["components"].push_back({{"type", "Mover"}, {"fields", {{"speed", 2}}}});
  crate["children"][0]["components"][0]["fields"]["size"] = {0.8, 1.3};
  // Stored before the first load, so the first reading of the template already sees the edits.
  files["templates/Crate.json"] = crate.dump();
  const Json map =
      Map(Json::array({Tiles("Bricks", 2, 1, {2, 1}, Json::array({Prop("physicsLayer", "string", "Platform")}))}), 2, 1);
  auto roots = Load(map);
  Transform* t = Root(roots, "Bricks")->transform()->Find("t_0_0");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->gameObject()->tag, "Platform");
  // "Platform" appears twice here with different meanings: the tag comes from the edited template,
  // while layer 11 comes from the tile layer's "physicsLayer" property and replaces the template's
  // "Ground".
  EXPECT_EQ(t->gameObject()->layer, 11);
  ASSERT_NE(t->gameObject()->GetComponent<Mover>(), nullptr);
  EXPECT_EQ(t->gameObject()->GetComponent<Mover>()->speed, 2);
  EXPECT_EQ(t->gameObject()->GetComponent<SpriteRenderer>()->sprite, "crate");
  Transform* volume = t->Find("BreakVolume");
  ASSERT_NE(volume, nullptr);
  // The tile layer's physics layer is applied to the template's children as well as to its root.
  EXPECT_EQ(volume->gameObject()->layer, 11);
  EXPECT_EQ(volume->gameObject()->GetComponent<BoxCollider2D>()->size, Vec2(0.8f, 1.3f));
  for (GameObject* r : roots) engine->Destroy(r);
  Frames(1);

  // Mover was appended behind the three original components, so index 2 is still the sprite.
  crate["components"].erase(2);  // the SpriteRenderer
  files["templates/Crate.json"] = crate.dump();
  engine->SetAssetsDir("mem");  // forget the template read before
  const std::string err = LoadError(map);
  for (const char* m : {"maps/t.tmj", "layer 'Bricks', cell (0, 0)", "'Breakable'", "template 'Crate'", "SpriteRenderer"})
    EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
  // The checker hears of it once, and the layer's ground is still checked.
  std::vector<std::string> faults;
  // While a list is set, faults are added to it and the load goes on instead of throwing. Passing
  // null afterwards ends that, and it has to happen before the local list goes out of scope.
  SceneLoader::CollectFaults(&faults);
  roots = Load(Map(Json::array({Tiles("Bricks", 3, 1, {2, 2, 1})}), 3, 1));
  SceneLoader::CollectFaults(nullptr);
  // Two crate tiles share the faulty template and must give one message between them, not one per
  // cell.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("template 'Crate'"), std::string::npos) << faults[0];
  ASSERT_EQ(roots.size(), 1u);
  // The ground tile in the last column still gets its collider, while the crate cells produce no
  // object.
  EXPECT_NE(roots[0]->transform()->Find("c_0"), nullptr);
  EXPECT_EQ(roots[0]->transform()->Find("t_1_0"), nullptr);
}

// The engine knows no tag: a solid tile of a tag the game never declared is ground, one the game
// declared a hazard is a trigger volume.
TEST_F(TiledMapTest, TileTagsMeanWhatTheGameDeclares) {
  TileTags::DeclareHazard("Quicksand");
  // Declaring again is harmless; a second template for one tag is a fault in the game's code.
  EXPECT_NO_THROW(TileTags::DeclareTemplate("Breakable", "Crate"));
  EXPECT_THROW(TileTags::DeclareTemplate("Breakable", "Barrel"), std::logic_error);
  // Adds tiles with ids 6 and 7, which are cells 7 and 8 in the map. Both are solid and show the
  // same frame, so the tag alone can explain a different outcome.
  Json tiles = Json::parse(kTileset);
  for (const auto& [id, tag] : {std::pair{6, "Moss"}, std::pair{7, "Quicksand"}})
    tiles["tiles"].push_back({{"id", id},
                              {"properties", Json::array({Prop("frame", "string", "ground"), Prop("solid", "bool", true),
                                                          Prop("tag", "string", tag)})}});
  files["maps/t.tsj"] = tiles.dump();
  // A tile's tag has to be one of the project's tags or the map is refused, so the two new tags
  // are added to the project before loading.
  ProjectSettings p = engine->project();
  p.tags.push_back("Moss");
  p.tags.push_back("Quicksand");
  engine->SetProject(p);
  auto roots = Load(Map(Json::array({Tiles("Ground", 2, 1, {7, 8})}), 2, 1));
  // The cells are neighbours, but their tags differ, so they stay two colliders, numbered from
  // left to right.
  for (const auto& [name, tag, trigger] : {std::tuple{"c_0", "Moss", false}, std::tuple{"c_1", "Quicksand", true}}) {
    SCOPED_TRACE(tag);
    Transform* c = roots[0]->transform()->Find(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject()->tag, tag);
    EXPECT_EQ(c->gameObject()->GetComponent<BoxCollider2D>()->isTrigger, trigger);
  }
}

// Walks through the ways a property can name its target. A bare name is looked up on the
// template's root, "Mover.label" picks the component, "Mover.stats.hp" goes into a struct, and
// "Gun:" moves to a child first. The names "tag", "layer" and "active" belong to the object
// itself, and "Mover.enabled" switches one component.
TEST_F(TiledMapTest, ClassOrTypeNamesATemplateAndPropertiesReachItsFields) {
  auto roots = Load(Map(Json::array({Objects(Json::array({
      {{"id", 1},
       {"name", ""},
       {"class", "Hero"},
       {"point", true},
       {"x", 32},
       {"y", 32},
       {"properties",
        Json::array({Prop("speed", "float", 4.5), Prop("Mover.label", "string", "left"), Prop("Mover.tint", "color", "#80ff0000"),
                     Prop("offset", "string", "[1, 2]"), Prop("Mover.stats.hp", "int", 3),
                     Prop("Mover.stats.armour", "float", 0.5), Prop("target", "object", 3), Prop("Gun:rate", "int", 7),
                     Prop("Gun:Jumper.speed", "float", 2), Prop("tag", "string", "Player"), Prop("layer", "string", "Ground")})}},
      // Tiled 1.8 writes the class as "type"; the second "Hero" needs another name.
      {{"id", 2},
       {"name", ""},
       {"type", "Hero"},
       {"point", true},
       {"x", 0},
       {"y", 0},
       {"properties", Json::array({Prop("active", "bool", false), Prop("Mover.enabled", "bool", false)})}},
      {{"id", 3}, {"name", "Goal"}, {"point", true}, {"x", 0}, {"y", 0}},
      {{"id", 4}, {"name", "Goal"}, {"point", true}, {"x", 0}, {"y", 0}},
  }))})));
  ASSERT_EQ(roots.size(), 4u);
  GameObject* hero = Root(roots, "Hero");
  // An object without a name takes its class's name. When a name is already in use the Tiled id is
  // added, which gives "Hero_2" here and "Goal_4" for the second goal.
  GameObject* other = Root(roots, "Hero_2");
  ASSERT_TRUE(hero && other);
  EXPECT_NE(Root(roots, "Goal_4"), nullptr);
  auto* m = hero->GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->speed, 4.5f);
  EXPECT_EQ(m->label, "left");
  EXPECT_NEAR(m->tint.r, 1, 1e-6);
  EXPECT_NEAR(m->tint.g, 0, 1e-6);
  // Tiled's colour text has alpha first, so "#80ff0000" is alpha 0x80, or 128 of 255, and full
  // red.
  EXPECT_NEAR(m->tint.a, 128 / 255.0, 1e-6);
  EXPECT_EQ(m->offset, Vec2(1, 2));
  EXPECT_EQ(m->stats.hp, 3);
  EXPECT_FLOAT_EQ(m->stats.armour, 0.5f);
  // The property holds the id 3, not a name. That object comes later in the layer than the hero
  // that refers to it, so references must not depend on the order of objects.
  EXPECT_EQ(m->target.Get(), Root(roots, "Goal"));
  auto* gun = hero->transform()->Find("Gun")->gameObject()->GetComponent<Jumper>();
  EXPECT_EQ(gun->rate, 7);
  EXPECT_FLOAT_EQ(gun->speed, 2);
  EXPECT_EQ(hero->tag, "Player");
  EXPECT_EQ(hero->layer, 8);
  // An inactive object and a disabled component are separate switches. Both are set on the second
  // hero, and the first one shows that neither leaks to another instance of the template.
  EXPECT_FALSE(other->activeSelf());
  EXPECT_FALSE(other->GetComponent<Mover>()->IsEnabled());
  EXPECT_TRUE(hero->GetComponent<Mover>()->IsEnabled());
}

// A vector property is the Vec2 class: both members, or only the one the designer changed (Tiled
// leaves the other out, and the template's value stays); the older text "[x, y]" still loads.
TEST_F(TiledMapTest, VectorPropertiesAreClassesOfMembers) {
  // The template's offset of (3, 4) differs from the component's default, so a member left out of
  // the property can be seen to keep the template's value: setting y to 5 alone gives (3, 5).
  files["templates/Drifter.json"] = R"({"name": "Drifter", "components": [{"type": "Mover", "fields": {"offset": [3, 4]}}]})";
  const std::pair<Json, Vec2> cases[] = {
      {Prop("offset", "class", {{"x", 1}, {"y", 2.5}}), Vec2(1, 2.5f)},
      {Prop("Mover.offset", "class", {{"y", 5}}), Vec2(3, 5)},
      {Prop("offset", "class", Json::object()), Vec2(3, 4)},
      {Prop("offset", "string", "[7, 8]"), Vec2(7, 8)},
  };
  // Objects are named D0, D1 and so on by their place in the table, which is how the results are
  // matched to the cases below. They state no x or y.
  Json objects = Json::array();
  for (const auto& c : cases)
    objects.push_back({{"id", objects.size() + 1},
                       {"name", "D" + std::to_string(objects.size())},
                       {"class", "Drifter"},
                       {"point", true},
                       {"properties", Json::array({c.first})}});
  auto roots = Load(Map(Json::array({Objects(objects)})));
  ASSERT_EQ(roots.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first.dump());
    GameObject* d = Root(roots, "D" + std::to_string(i));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetComponent<Mover>()->offset, cases[i].second);
  }
}

// The references cross in both directions: a map object names "Camera", which the scene defines,
// and the scene's camera names "Hero/Gun", a child inside a template the map places. Neither can
// be resolved until the objects of both sources exist.
TEST_F(TiledMapTest, SceneObjectsAndMapObjectsReferToEachOther) {
  auto roots =
      Load(Map(Json::array({Objects(Json::array({{{"id", 1},
                                                  {"name", "Hero"},
                                                  {"class", "Hero"},
                                                  {"point", true},
                                                  {"x", 0},
                                                  {"y", 0},
                                                  {"properties", Json::array({Prop("target", "string", "Camera")})}}}))})),
           R"([{"name": "Camera", "components": [{"type": "Mover", "fields": {"target": "Hero/Gun"}}]}])");
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name, "Hero") << "the map's objects come first";
  EXPECT_EQ(roots[0]->GetComponent<Mover>()->target.Get(), roots[1]);
  EXPECT_EQ(roots[1]->GetComponent<Mover>()->target.Get(), roots[0]->transform()->Find("Gun")->gameObject());

  // A scene may be a map alone.
  files["maps/t.tmj"] = Map(Json::array({Objects(Json::array({{{"id", 1}, {"name", "P"}, {"point", true}}}))})).dump();
  EXPECT_EQ(engine->LoadSceneJson(Json::parse(R"({"map": "maps/t.tmj"})"), "scenes/T.json").size(), 1u);
}

TEST_F(TiledMapTest, BrokenMapsAreRefusedNamingMapObjectAndProperty) {
  // Wraps one object in an otherwise sound map, with an id and name that the messages must quote.
  // It becomes a point unless the case gives a shape, so that a missing shape is not what gets
  // refused.
  auto one = [](Json o) {
    o["id"] = 12;
    o["name"] = "coin";
    if (!o.contains("point") && !o.contains("width")) o["point"] = true;
    return Map(Json::array({Objects(Json::array({o}))}));
  };
  Json isometric = Map(Json::array());
  isometric["orientation"] = "isometric";
  Json infinite = Map(Json::array());
  infinite["infinite"] = true;
  Json zlib = Map(Json::array({Tiles("Ground", 2, 1, {})}), 2, 1);
  // Whatever the variable's name suggests, the layer declares "lz4", and that is the word the
  // message has to repeat.
  zlib["layers"][0]["encoding"] = "base64";
  zlib["layers"][0]["compression"] = "lz4";
  zlib["layers"][0]["data"] = "eJxjYGBgAAAABAAB";
  Json escaping = Map(Json::array());
  // The path is taken from the maps folder, so climbing three levels leads out of the assets
  // folder.
  escaping["tilesets"][0]["source"] = "../../../etc/t.tsj";
  Json xml = Map(Json::array());
  xml["tilesets"][0]["source"] = "t.tsx";
  // Cell 6 is tile 5 of the tileset, the one with a "solid" property but no "frame".
  Json noFrame = Map(Json::array({Tiles("Ground", 1, 1, {6})}), 1, 1);
  // The tileset starts at 1 and has eight tiles, so cell number 40 belongs to none of them.
  Json noTileset = Map(Json::array({Tiles("Ground", 1, 1, {40})}), 1, 1);
  // A 2 x 2 layer needs four cells and gets three.
  Json shortData = Map(Json::array({Tiles("Ground", 2, 2, {1, 1, 1})}), 2, 2);
  Json badTag = Map(Json::array({Tiles("Ground", 1, 1, {1})}), 1, 1);
  files["maps/bad.tsj"] = R"({"tiles": [{"id": 0, "properties": [{"name": "frame", "type": "string", "value": "x"},
    {"name": "solid", "type": "bool", "value": true}, {"name": "tag", "type": "string", "value": "Lava"}]}]})";
  // Swaps in a tileset whose solid tile is tagged "Lava", a tag that is not among the fixture
  // project's.
  badTag["tilesets"][0]["source"] = "bad.tsj";
  // The property name is misspelt on purpose. Passing over it quietly would leave the layer
  // colliding although its designer asked for the opposite.
  Json badLayerProp = Map(Json::array({Tiles("Ground", 1, 1, {1}, Json::array({Prop("colision", "bool", false)}))}), 1, 1);

  // Each text in mentions must occur somewhere in the error; the order does not matter. The path
  // is the map just written unless a case sets another one.
  struct Case {
    const char* name;
    Json map;
    std::vector<const char*> mentions;
    const char* path = "maps/t.tmj";
  } cases[] = {
      {"unknown template", one({{"class", "Coyn"}}), {"maps/t.tmj", "object 12 ('coin')", "unknown template 'Coyn'"}},
      {"unknown property",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("speeed", "float", 1)})}}),
       {"maps/t.tmj", "object 12 ('coin')", "property 'speeed'", "names no field of template 'Hero'"}},
      {"ambiguous property",
       one({{"class", "Twin"}, {"properties", Json::array({Prop("speed", "float", 1)})}}),
       {"object 12", "property 'speed'", "ambiguous", "Mover.speed"}},
      {"unknown component field",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("Mover.sped", "float", 1)})}}),
       {"object 12", "property 'Mover.sped'", "no field 'sped'"}},
      {"component not in template",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("Jumper.rate", "int", 1)})}}),
       {"object 12", "property 'Jumper.rate'", "no component 'Jumper'"}},
      {"unknown child",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("Arm:Jumper.rate", "int", 1)})}}),
       {"object 12", "property 'Arm:Jumper.rate'", "no object 'Arm'"}},
      {"missing object reference",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("target", "object", 99)})}}),
       {"object 12", "property 'target'", "object 99"}},
      {"bad colour",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("tint", "color", "red")})}}),
       {"object 12", "property 'tint'", "bad colour"}},
      {"broken list",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("offset", "string", "[1, ")})}}),
       {"object 12", "property 'offset'", "JSON list"}},
      {"vector member not a number",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("offset", "class", {{"x", "wide"}})})}}),
       {"maps/t.tmj", "object 12 ('coin')", "property 'offset'", "member 'x' must be a number"}},
      {"class that is no vector",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("offset", "class", {{"w", 1}})})}}),
       {"object 12", "property 'offset'", "only a vector"}},
      {"wrong value type, found by the loader",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("speed", "string", "fast")})}}),
       {"scenes/T.json", "'coin'", "'Mover'", "'speed'", "placed by maps/t.tmj"}},
      {"property on a plain object",
       one({{"properties", Json::array({Prop("speed", "float", 1)})}}),
       {"object 12 ('coin')", "property 'speed'", "without a class"}},
      {"unknown tag",
       one({{"class", "Hero"}, {"properties", Json::array({Prop("tag", "string", "Hreo")})}}),
       {"object 12", "property 'tag'", "'Hreo'"}},
      {"tile object whose copy of its tile's property differs",
       one({{"gid", 1}, {"width", 32}, {"height", 32}, {"properties", Json::array({Prop("frame", "string", "crate")})}}),
       {"object 12 ('coin')", "property 'frame'", "without a class"}},
      {"trigger on a point",
       one({{"properties", Json::array({Prop("trigger", "bool", true)})}}),
       {"object 12", "property 'trigger'"}},
      {"missing object template", one({{"template", "coin.tj"}}), {"object 12", "template 'coin.tj' not found"}},
      {"non-orthogonal", isometric, {"maps/t.tmj", "isometric"}},
      {"infinite", infinite, {"maps/t.tmj", "infinite"}},
      {"unknown compression", zlib, {"maps/t.tmj", "layer 'Ground'", "'lz4'"}},
      {"tileset outside the assets", escaping, {"maps/t.tmj", "../../../etc/t.tsj", "outside the assets folder"}},
      {"map outside the assets", Map(Json::array()), {"../../t.tmj", "leaves the assets folder"}, "../../t.tmj"},
      {"missing XML tileset", xml, {"maps/t.tmj", "t.tsx", "not found"}},
      {"tile without a frame", noFrame, {"maps/t.tmj", "layer 'Ground'", "cell (0, 0)", "tile 5", "maps/t.tsj", "'frame'"}},
      {"tile of no tileset", noTileset, {"layer 'Ground'", "tile 40", "no tileset"}},
      {"short layer data", shortData, {"layer 'Ground'", "3 cells", "has 4"}},
      {"tile tag not in the project", badTag, {"layer 'Ground'", "'Lava'"}},
      {"unknown layer property", badLayerProp, {"layer 'Ground'", "'colision'"}},
      {"missing map", Map(Json::array()), {"maps/none.tmj", "not found"}, "maps/none.tmj"},
  };
  for (const auto& c : cases) {
    const std::string err = LoadError(c.map, c.path);
    ASSERT_FALSE(err.empty()) << c.name;
    for (const char* m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << c.name << ": '" << m << "' not in: " << err;
    // A fault can also surface late, when the scene loader fills a component's field, and even
    // then no object may remain. It also means the next case starts from an empty engine.
    EXPECT_EQ(engine->ObjectCount(), 0u) << c.name << ": a refused map leaves nothing behind";
  }
}

// Tiled's "resolve types and properties" copies a tile's own properties onto each tile object
// placed from it: the copies say nothing new and the object loads as it did without them.
TEST_F(TiledMapTest, TileObjectsCarryingTheirTilesOwnPropertiesLoadAsPlainTiles) {
  // The same names, types and values as tile 0 has in the tileset. Had one value differed, it
  // would be a property on an object without a class and be refused, as the table of broken maps
  // shows for "frame".
  const Json copies = Json::array({Prop("frame", "string", "ground"), Prop("solid", "bool", true), Prop("tag", "string", "Ground")});
  auto roots = Load(Map(Json::array({Objects(Json::array({{{"id", 3}, {"name", "Hill"}, {"gid", 1}, {"x", 0}, {"y", 160},
                                                           {"width", 32}, {"height", 32}, {"properties", copies}}}))})));
  GameObject* hill = Root(roots, "Hill");
  ASSERT_NE(hill, nullptr);
  ASSERT_NE(hill->GetComponent<SpriteRenderer>(), nullptr);
  EXPECT_EQ(hill->GetComponent<SpriteRenderer>()->sprite, "ground");
}

TEST_F(TiledMapTest, UncompressedBase64DataReadsLikeCsv) {
  // Cells 1, 0x80000002 (crate, flipped), 0, 1 as little-endian 32-bit numbers.
  Json layer = Tiles("Ground", 4, 1, {});
  layer["encoding"] = "base64";
  // Four cells of four bytes make 16 bytes, which base64 writes as 24 characters ending in "==".
  // With no "compression" key the bytes are the cells themselves.
  layer["data"] = "AQAAAAIAAIAAAAAAAQAAAA==";
  auto roots = Load(Map(Json::array({layer}), 4, 1));
  EXPECT_EQ(FrameAt(roots[0], 0, 0), "ground");
  ASSERT_NE(roots[0]->transform()->Find("t_1_0"), nullptr) << "the crate";
  // The flip flag sits in the highest byte of its cell, so this also shows that the fourth byte is
  // read in its right place.
  EXPECT_TRUE(roots[0]->transform()->Find("t_1_0")->gameObject()->GetComponent<SpriteRenderer>()->flipX);
  EXPECT_EQ(FrameAt(roots[0], 2, 0), "");
  EXPECT_EQ(FrameAt(roots[0], 3, 0), "ground");
}

TEST_F(TiledMapTest, PlainRectangleWithTriggerIsATriggerVolume) {
  auto roots = Load(Map(Json::array(
      {Objects(Json::array({{{"id", 1},
                             {"name", "Cleanup"},
                             {"x", 0},
                             {"y", 128},
                             {"width", 320},
                             {"height", 32},
                             {"properties", Json::array({Prop("trigger", "bool", true), Prop("tag", "string", "Enemy")})}},
                            {{"id", 2}, {"name", "Area"}, {"x", 0}, {"y", 0}, {"width", 64}, {"height", 64}}}))})));
  GameObject* v = Root(roots, "Cleanup");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->tag, "Enemy");
  // The rectangle spans 320 x 32 px from (0, 128), so its centre is at pixel (160, 144), which is
  // (5, 0.5) in the world, and its size is 10 x 1 tiles.
  EXPECT_EQ(v->transform()->position(), Vec3(5, 0.5f, 0));
  ASSERT_NE(v->GetComponent<BoxCollider2D>(), nullptr);
  EXPECT_TRUE(v->GetComponent<BoxCollider2D>()->isTrigger);
  EXPECT_EQ(v->GetComponent<BoxCollider2D>()->size, Vec2(10, 1));
  EXPECT_EQ(v->GetComponent<Rigidbody2D>()->bodyType, BodyType::Static);
  // Without "trigger" a rectangle is only a position.
  EXPECT_EQ(Root(roots, "Area")->GetComponent<BoxCollider2D>(), nullptr);
  EXPECT_EQ(Root(roots, "Area")->GetComponent<Rigidbody2D>(), nullptr);
}

// Reads in binary so that line endings stay as they are. A file that cannot be opened gives empty
// text, which Json::parse then rejects in the tests that parse a map from it.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Small maps written by Tiled 1.8.2 itself (tiled --export-map json), one per feature.
// Tileset ts.tsj: 1 ground, 2 a one-way plank (Platform), 3 a slab whose collision shape is
// the tile's lower half, 4 a crate.
TEST_F(TiledMapTest, TiledWrittenMapsLoadAsDrawnOrAreRefusedClearly) {
  const std::string dir = std::string(THISTLEDOWN_SOURCE_DIR) + "/tests/engine/tiled/maps/";
  // The tilesets go into the in-memory table under maps/, while each map is parsed and stored
  // again as maps/t.tmj by the load helpers. That is why refusals name maps/t.tmj for a fault in
  // the map but the real file name for a fault in a tileset.
  for (const char* f : {"ts.tsj", "typo.tsj", "anim.tsj", "slopes.tsj"}) files[std::string("maps/") + f] = ReadFile(dir + f);
  files["templates/Flag.json"] = R"({"name": "Flag", "components": [{"type": "SpriteRenderer"}]})";
  // Gathers the boxes found on the children of the roots. One-way colliders are marked by adding "
  // one-way" to the tag, which saves Box a member that the other tests would have to fill in.
  auto colliders = [](const std::vector<GameObject*>& roots) {
    std::vector<Box> got;
    for (GameObject* r : roots)
      for (Transform* t : r->transform()->children())
        if (auto* box = t->gameObject()->GetComponent<BoxCollider2D>()) {
          const Vec3 p = t->position();
          got.push_back(
              {p.x, p.y, box->size.x, box->size.y, t->gameObject()->tag + (box->oneWay ? " one-way" : ""), box->isTrigger});
        }
    return got;
  };
  // The three compressed maps must give this same single box, four tiles wide, so a codec that
  // loses or shifts cells shows up at once.
  const std::vector<Box> groundAndCrates = {{2, 0.5f, 4, 1, "Ground", false}};
  // An empty refusal list means the map must load, and check is then called, so such a case has to
  // provide one. Refused cases leave check null.
  struct Case {
    const char* file;
    std::vector<const char*> refusal;  // empty: it loads
    std::function<void(const std::vector<GameObject*>&)> check = nullptr;
  } cases[] = {
      {"zlib.tmj", {}, [&](const std::vector<GameObject*>& r) { EXPECT_EQ(colliders(r), groundAndCrates); }},
      {"gzip.tmj", {}, [&](const std::vector<GameObject*>& r) { EXPECT_EQ(colliders(r), groundAndCrates); }},
      {"zstd.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         EXPECT_EQ(colliders(r), groundAndCrates);
         // This tileset's crate stays a picture in the tile map. It is not turned into a crate
         // object of its own.
         EXPECT_EQ(FrameAt(r[0], 3, 1), "crate");
       }},
      {"oneway.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         // Three planks in a row merge as ground does, and the merged box keeps the one-way
         // setting.
         EXPECT_EQ(colliders(r), (std::vector<Box>{{1.5f, 0.5f, 3, 1, "Platform one-way", false}}));
       }},
      // The shape follows a vertical flip: the last slab is solid in its upper half.
      {"shapes.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         // The collision shape, not the full cell, sets the box: two slabs side by side give one 2
         // x 0.5 box centred at y 0.25. The flipped slab fills the upper half of its cell, so its
         // centre is at 0.75.
         EXPECT_EQ(colliders(r),
                   (std::vector<Box>{{1, 0.25f, 2, 0.5f, "Ground", false}, {3.5f, 0.75f, 1, 0.5f, "Ground", false}}));
       }},
      {"tint.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         // The colour ends up on the layer's renderer. An alpha of 0.5 to six places is no value
         // of a hex byte, since 128 of 255 gives 0.50196.
         const Color c = r[0]->GetComponent<TilemapRenderer>()->color;
         EXPECT_NEAR(c.r, 1, 1e-6);
         EXPECT_NEAR(c.g, 0, 1e-6);
         EXPECT_NEAR(c.a, 0.5, 1e-6);
       }},
      {"flip.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         // The Flag template sets no flips itself, so the one seen here comes from the tile object
         // that placed it.
         auto* sr = Root(r, "Flag")->GetComponent<SpriteRenderer>();
         EXPECT_TRUE(sr->flipX);
         EXPECT_FALSE(sr->flipY);
       }},
      // slopes.tsj: one tile whose collision shape is a triangle rising to the right; the second
      // cell is mirrored.
      {"slopetile.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         // Compares position and points together and in order. Mirroring a tile negates each
         // point's x and keeps the sequence, so the corner (-0.5, -0.5) of the first triangle is
         // (0.5, -0.5) in the second.
         std::vector<std::pair<Vec3, std::vector<Vec2>>> got;
         for (Transform* t : r[0]->transform()->children())
           if (auto* e = t->gameObject()->GetComponent<EdgeCollider2D>()) {
             EXPECT_TRUE(e->loop);
             got.push_back({t->position(), e->points});
           }
         const std::vector<std::pair<Vec3, std::vector<Vec2>>> want = {
             {{0.5f, 0.5f, 0}, {{-0.5f, -0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}}},
             {{1.5f, 0.5f, 0}, {{0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}}};
         EXPECT_EQ(got, want);
       }},
      {"typo.tmj", {"maps/typo.tsj", "tile 0", "'Solid'", "known: frame, solid"}},
      {"anim.tmj", {"maps/anim.tsj", "tile 0", "animation"}},
      // Polygons and polylines are ground: static edges through their points, in world units.
      {"polygon.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         GameObject* s = Root(r, "Slope");
         auto* e = s->GetComponent<EdgeCollider2D>();
         ASSERT_NE(e, nullptr);
         // The points are already in tiles with y up. The slope rises two tiles over four, and the
         // object itself stays at the world's origin.
         EXPECT_EQ(e->points, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 2}}));
         EXPECT_TRUE(e->loop);
         EXPECT_EQ(s->transform()->position(), Vec3(0, 0, 0));
         EXPECT_EQ(s->GetComponent<Rigidbody2D>()->bodyType, BodyType::Static);
         EXPECT_EQ(s->tag, "Ground");
         EXPECT_EQ(s->layer, 8);
       }},
      {"polyline.tmj",
       {},
       [&](const std::vector<GameObject*>& r) {
         auto* e = Root(r, "Line")->GetComponent<EdgeCollider2D>();
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->points, (std::vector<Vec2>{{0, 0}, {4, 2}}));
         EXPECT_FALSE(e->loop);
       }},
      {"text.tmj", {"maps/t.tmj", "object 1 ('Note')", "text"}},
      {"ellipse.tmj", {"maps/t.tmj", "object 1 ('Round')", "ellipse"}},
      {"parallax.tmj", {"maps/t.tmj", "layer 'Ground'", "parallax"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The fixture is parsed here and not just passed on as text, because the load helpers take
    // JSON and write it out again.
    const Json map = Json::parse(ReadFile(dir + c.file));
    if (c.refusal.empty()) {
      std::vector<GameObject*> roots;
      // The assignment is inside the macro so that a map refused by mistake is reported under its
      // file name, and the remaining code does not run on an empty list.
      ASSERT_NO_THROW(roots = Load(map));
      c.check(roots);
      for (GameObject* r : roots) engine->Destroy(r);
      Frames(1);
    } else {
      const std::string err = LoadError(map);
      for (const char* m : c.refusal) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
      EXPECT_EQ(engine->ObjectCount(), 0u);
    }
  }
}

// Hostile numbers and sizes: each refused naming the map, the object or layer, and the property.
TEST_F(TiledMapTest, NumbersOutOfRangeAndSizesThatDisagreeAreRefused) {
  // Unlike the helper of the same name in the test of broken maps, this one adds no default shape,
  // so each case spells out the numbers it is about.
  auto one = [](Json o) {
    o["id"] = 7;
    o["name"] = "zone";
    return Map(Json::array({Objects(Json::array({o}))}));
  };
  // The layer is consistent in itself, with 50 cells for 10 x 5. The one fault is that the map
  // claims six rows, and in the next line nine columns.
  Json taller = Map(Json::array({Tiles("Ground", 10, 5, std::vector<long long>(50, 1))}), 10, 6);
  Json wider = Map(Json::array({Tiles("Ground", 10, 5, std::vector<long long>(50, 1))}), 9, 5);
  // The value 1e300 is a valid double but lies far beyond the range of a float, so it has to be
  // caught before it is narrowed into a position.
  Json shifted = Map(Json::array({Objects(Json::array({{{"id", 1}, {"name", "p"}, {"point", true}}}), {{"offsetx", 1e300}})}));
  Json kill = one({{"class", "Hero"}, {"x", 0}, {"y", 0}, {"width", -64}, {"height", 32}});
  // Layers past what fits: refused before any is decoded or built, not after gigabytes.
  Json vast = Map(Json::array({Tiles("Ground", 4096, 4096, {})}), 4096, 4096);
  // The most a layer may hold is 2048 x 2048, or 4194304 cells; 3000 x 1500 is 4500000, just above
  // it. The data is left empty, so the declared size alone has to lead to the refusal.
  Json wide = Map(Json::array({Tiles("Ground", 3000, 1500, {})}), 3000, 1500);
  // Each layer is exactly at the limit for one layer. Two together are still accepted; the third
  // brings the sum to 12582912 cells, which is why the message must name layer C.
  Json many = Map(Json::array({Tiles("A", 2048, 2048, {}), Tiles("B", 2048, 2048, {}), Tiles("C", 2048, 2048, {})}), 2048, 2048);
  Json tall = Map(Json::array(), 10, 5);
  // Set afterwards because the helper takes the height as an int, which cannot hold a trillion.
  tall["height"] = 1000000000000LL;
  struct Case {
    const char* name;
    Json map;
    std::vector<const char*> mentions;
  } cases[] = {
      {"x far away", one({{"point", true}, {"x", 1e41}, {"y", 0}}), {"maps/t.tmj", "object 7 ('zone')", "'x'"}},
      {"y far away", one({{"point", true}, {"x", 0}, {"y", -1e300}}), {"object 7", "'y'"}},
      {"huge width", one({{"x", 0}, {"y", 0}, {"width", 1e300}, {"height", 32}}), {"object 7", "'width'"}},
      {"negative height", one({{"x", 0}, {"y", 0}, {"width", 32}, {"height", -1}}), {"object 7", "'height'"}},
      {"negative width on a placed collider", kill, {"maps/t.tmj", "object 7 ('zone')", "'width'"}},
      {"rotation 1e300",
       one({{"x", 0}, {"y", 0}, {"width", 32}, {"height", 32}, {"rotation", 1e300}}),
       {"object 7", "'rotation'"}},
      {"layer offset far away", shifted, {"layer 'Objects'", "'offsetx'"}},
      {"map taller than its layer", taller, {"maps/t.tmj", "layer 'Ground'", "'height' is 5", "map's 'height' is 6"}},
      {"map narrower than its layer", wider, {"layer 'Ground'", "'width' is 10", "map's 'width' is 9"}},
      {"a vast layer", vast, {"maps/t.tmj", "layer 'Ground'", "4096 x 4096", "2048 x 2048"}},
      {"a layer just past the most cells", wide, {"maps/t.tmj", "layer 'Ground'", "3000 x 1500"}},
      {"layers that add up past a map", many, {"maps/t.tmj", "layer 'C'", "12582912 cells", "cells in all"}},
      {"a map a trillion tiles high", tall, {"maps/t.tmj", "'height' times 'tileheight'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string err = LoadError(c.map);
    // Stops the case when the map loads after all, since looking for fragments in empty text would
    // only repeat the failure.
    ASSERT_FALSE(err.empty());
    for (const char* m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
    EXPECT_EQ(engine->ObjectCount(), 0u);
  }
}

// The shipped test level, read from the assets folder; templates are stand-ins.
TEST_F(TiledMapTest, TestLevelImportsAsAMeadowWithItsObjects) {
  engine->SetAssetsDir(THISTLEDOWN_ASSETS_DIR);
  const std::string dir = engine->AssetsDir();
  // Strips the assets folder from the front of a path, so that the same test on "templates/" works
  // for it. A path outside that folder is returned as it is.
  auto real = [dir](const std::string& path) { return path.rfind(dir, 0) == 0 ? path.substr(dir.size()) : path; };
  engine->SetAssetReader(
      [this, real](const std::string& path) {
        // Templates come from the in-memory table and the rest from disk, which keeps the level's
        // real map and tileset while its objects stay simple.
        const std::string rel = real(path);
        if (rel.rfind("templates/", 0) == 0) return files.at(rel);
        std::ifstream f(path, std::ios::binary);
        if (!f) throw std::runtime_error(path + ": cannot open file");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
      },
      [this, real](const std::string& path) {
        const std::string rel = real(path);
        return rel.rfind("templates/", 0) == 0 ? files.count(rel) > 0 : static_cast<bool>(std::ifstream(path));
      });
  engine->LoadProject();
  // A name is enough for these templates, because the test looks at where their objects stand and
  // not at their components.
  for (const char* t : {"Player", "Crate", "Platform"})
    files[std::string("templates/") + t + ".json"] = std::string(R"({"name": ")") + t + R"("})";
  files["templates/KillZone.json"] =
      R"({"name": "KillZone", "components": [{"type": "BoxCollider2D", "fields": {"isTrigger": true}}]})";

  auto roots = engine->LoadSceneJson(Json::parse(R"({"map": "maps/TestLevel.tmj"})"), "scenes/TestLevel.json");
  for (const char* n : {"Deco", "Ground", "Player", "Crate", "Platform", "BoundLeft", "BoundRight"})
    EXPECT_NE(Root(roots, n), nullptr) << n;
  GameObject* ground = Root(roots, "Ground");
  GameObject* deco = Root(roots, "Deco");
  ASSERT_TRUE(ground && deco);

  // The top of the ground under each column, from the colliders (-1: a gap).
  std::vector<float> top(120, -1);
  for (Transform* t : ground->transform()->children()) {
    auto* box = t->gameObject()->GetComponent<BoxCollider2D>();
    // Children without a box are passed over, so the column heights come from box colliders alone.
    if (!box) continue;
    EXPECT_EQ(t->gameObject()->tag, "Ground");
    const Vec3 p = t->position();
    // Marks the columns a box covers: a box centred at x 1.5 and 3 wide covers columns 0, 1 and 2.
    // Rounding the edges keeps a small float error from shifting the range by a column, and the
    // maximum keeps the highest box where several share a column.
    for (int c = static_cast<int>(std::lround(p.x - box->size.x / 2)); c < std::lround(p.x + box->size.x / 2); ++c)
      top[static_cast<size_t>(c)] = std::max(top[static_cast<size_t>(c)], p.y + box->size.y / 2);
  }
  std::vector<int> gaps;
  for (int c = 0, run = 0; c < 120; ++c) {
    // Counts neighbouring columns without ground. The length is recorded at the gap's last column,
    // when the next one has ground or the level ends: heights 1, -1, -1, 1 give a single gap of 2.
    // Testing c == 119 first keeps the look at the next column inside the vector.
    run = top[static_cast<size_t>(c)] < 0 ? run + 1 : 0;
    if (run && (c == 119 || top[static_cast<size_t>(c) + 1] >= 0)) gaps.push_back(run);
  }
  EXPECT_TRUE(std::any_of(gaps.begin(), gaps.end(), [](int g) { return g >= 2 && g <= 3; })) << "a single-jump gap";
  EXPECT_TRUE(std::any_of(gaps.begin(), gaps.end(), [](int g) { return g >= 5 && g <= 6; })) << "a double-jump gap";
  bool wall = false;
  for (size_t c = 1; c + 1 < top.size(); ++c) wall = wall || (top[c] - top[c - 1] == 4);
  EXPECT_TRUE(wall) << "a wall four tiles high";

  // The column under x is its whole part, so 7.5 reads column 7. Over a gap the result is -1.
  auto columnTop = [&](float x) { return top[static_cast<size_t>(std::floor(x))]; };
  const Vec3 player = Root(roots, "Player")->transform()->position();
  EXPECT_LT(player.x, 10);
  EXPECT_NEAR(player.y - 0.625f, columnTop(player.x), 1e-4) << "the player stands on the ground";
  const Vec3 crate = Root(roots, "Crate")->transform()->position();
  EXPECT_NEAR(crate.y - 0.5f - columnTop(crate.x), 3, 1e-4) << "the crate floats three tiles up";
  const Vec3 platform = Root(roots, "Platform")->transform()->position();
  EXPECT_LT(columnTop(platform.x), 0) << "the platform hangs over a gap";
  // The platform itself is over a gap, where there is no height to measure from, so the ground
  // five columns to its left is used.
  EXPECT_NEAR(platform.y - 0.375f - columnTop(platform.x - 5), 3, 1e-4) << "three tiles above the ground beside the gap";
  EXPECT_FLOAT_EQ(Root(roots, "BoundLeft")->transform()->position().x, 0);
  // The level is 120 tiles wide, the same number as the columns examined above, so the right bound
  // stands at its far edge.
  EXPECT_FLOAT_EQ(Root(roots, "BoundRight")->transform()->position().x, 120);

  EXPECT_EQ(deco->transform()->childCount(), 0) << "decoration has no colliders";
  auto* tm = deco->GetComponent<TilemapRenderer>();
  ASSERT_NE(tm, nullptr);
  EXPECT_EQ(tm->sortingOrder, -1);
  int filled = 0;
  for (int r = 0; r < tm->height; ++r)
    for (int c = 0; c < tm->width; ++c) {
      const std::string frame = tm->FrameOf(tm->Cell(c, r));
      if (frame.empty()) continue;
      ++filled;
      EXPECT_EQ(frame.rfind("deco_", 0), 0u) << frame;
    }
  // Without a minimum count the loop above would pass on an empty layer, as it skips cells that
  // show nothing.
  EXPECT_GT(filled, 30);
}

// A map Tiled saved as TMX (tests/engine/tiled/tmx, made by `tiled --export-map tmx` from
// TestLevel.tmj, its layers in each encoding Tiled writes, one on the tileset saved as .tsx)
// builds the same level as its JSON twin.
TEST_F(TiledMapTest, TmxMapsLoadAsTheirJsonTwins) {
  // Reading XML is optional in a build. Where it is missing there is nothing to compare, and the
  // refusal is covered by the test of broken TMX files.
  if (!TiledXmlSupported()) GTEST_SKIP() << "this build reads no TMX maps";
  engine->SetAssetsDir(THISTLEDOWN_ASSETS_DIR);
  const std::string dir = engine->AssetsDir();
  const std::string fixtures = std::string(THISTLEDOWN_SOURCE_DIR) + "/tests/engine/tiled/tmx/";
  auto real = [dir, fixtures](const std::string& path) {
    const std::string rel = path.rfind(dir, 0) == 0 ? path.substr(dir.size()) : path;
    // The extension is four characters with its dot. The length check comes first because
    // subtracting 4 from a shorter length would wrap around.
    const std::string ext = rel.size() > 4 ? rel.substr(rel.size() - 4) : "";
    const bool xml = rel.rfind("maps/", 0) == 0 && (ext == ".tmx" || ext == ".tsx");
    // Returns the path inside the assets and the file to open for it. "maps/TestLevel.tmx" is read
    // from the fixtures folder as TestLevel.tmx, since dropping five characters removes "maps/";
    // the JSON map and its tileset still come from the assets.
    return std::pair{rel, xml ? fixtures + rel.substr(5) : path};
  };
  engine->SetAssetReader(
      [this, real](const std::string& path) {
        const auto [rel, file] = real(path);
        if (rel.rfind("templates/", 0) == 0) return files.at(rel);
        std::ifstream f(file, std::ios::binary);
        // The error names the path that was asked for, not the fixture it was redirected to.
        if (!f) throw std::runtime_error(path + ": cannot open file");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
      },
      [this, real](const std::string& path) {
        // Uses the same redirection as the reader, so the importer finds the XML files to exist
        // exactly where they are then read.
        const auto [rel, file] = real(path);
        return rel.rfind("templates/", 0) == 0 ? files.count(rel) > 0 : static_cast<bool>(std::ifstream(file));
      });
  engine->LoadProject();
  for (const char* t : {"Player", "Crate", "Platform", "KillZone"})
    files[std::string("templates/") + t + ".json"] =
        std::string(R"({"name": ")") + t + R"(", "components": [{"type": "BoxCollider2D"}]})";

  // The comparison is made on the imported JSON, before any object is built, so it covers names,
  // order and each field value and not just what a component would show.
  const Json twin = ImportTiledMap(*engine, "maps/TestLevel.tmj");
  // Guards the comparisons below: two empty imports would also be equal.
  ASSERT_GT(twin.size(), 3u);
  for (const char* variant :
       {"TestLevel.tmx", "TestLevel-base64.tmx", "TestLevel-zlib.tmx", "TestLevel-gzip.tmx", "TestLevel-zstd.tmx"}) {
    SCOPED_TRACE(variant);
    EXPECT_EQ(ImportTiledMap(*engine, std::string("maps/") + variant), twin);
  }
}

// A placed object template (.tx as Tiled writes it, or .tj) gives its class, size, properties and
// tile; the instance's own values win, and a tile template's tile counts in the map's numbering.
TEST_F(TiledMapTest, PlacedTemplatesGiveTheirObjectWithTheInstancesValuesOnTop) {
  // Lies one folder below the maps, so that relative paths inside templates are tested too. It
  // gives a class, a size and two properties, and the instances below state little more than a
  // position.
  files["maps/tpl/hero.tx"] = R"(<?xml version="1.0" encoding="UTF-8"?>
<template>
 <object name="Hero" type="Hero" width="32" height="32">
  <properties>
   <property name="label" value="from the template"/>
   <property name="speed" type="float" value="2"/>
  </properties>
 </object>
</template>)";
  // Here gid 2 counts in the template's own numbering, where t.tsj starts at 1, so it means tile
  // 1, the crate. The tileset path is relative to the template's folder.
  files["maps/tpl/crate.tj"] = R"({"type": "template", "tileset": {"firstgid": 1, "source": "../t.tsj"},
    "object": {"name": "Box", "gid": 2, "width": 64, "height": 64, "visible": true}})";
  Json objects = Json::array({
      {{"id", 1}, {"template", "tpl/hero.tx"}, {"x", 32}, {"y", 64}},
      {{"id", 2},
       {"template", "tpl/hero.tx"},
       {"name", "Fast"},
       {"x", 96},
       {"y", 64},
       {"properties", Json::array({Prop("speed", "float", 7)})}},
      {{"id", 3}, {"template", "tpl/crate.tj"}, {"x", 128}, {"y", 160}},
  });
  Json map = Map(Json::array({Objects(objects)}));
  // In the map the same tileset starts at 11 behind another one with ten tiles, so the crate is
  // cell 12. Taking the template's 2 as it stands would pick a tile of other.tsj.
  map["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "other.tsj"}}, {{"firstgid", 11}, {"source", "t.tsj"}}});
  files["maps/other.tsj"] = R"({"type": "tileset", "name": "o", "tilewidth": 32, "tileheight": 32, "tilecount": 10})";
  auto roots = Load(map);
  GameObject* hero = Root(roots, "Hero");
  GameObject* fast = Root(roots, "Fast");
  ASSERT_TRUE(hero && fast);
  ASSERT_TRUE(hero->GetComponent<Mover>() && fast->GetComponent<Mover>()) << "placed the template's class";
  EXPECT_FLOAT_EQ(hero->GetComponent<Mover>()->speed, 2);
  EXPECT_EQ(hero->GetComponent<Mover>()->label, "from the template");
  // The instance overrides one property and keeps the other, so the two lists are merged by name
  // and the template's list is not replaced as a whole.
  EXPECT_FLOAT_EQ(fast->GetComponent<Mover>()->speed, 7) << "the instance's own value";
  EXPECT_EQ(fast->GetComponent<Mover>()->label, "from the template");
  // Sized by the template: centred half its 32 px size in from the instance's corner.
  EXPECT_FLOAT_EQ(hero->transform()->position().x, 1.5f);
  // The top edge is at 64 px and the centre 16 px below it, at 80, which gives (160 - 80) / 32 =
  // 2.5.
  EXPECT_FLOAT_EQ(hero->transform()->position().y, 2.5f);
  GameObject* box = Root(roots, "Box");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->GetComponent<SpriteRenderer>(), nullptr);
  EXPECT_EQ(box->GetComponent<SpriteRenderer>()->sprite, "crate") << "tile 1 of t.tsj, gid 12 in this map";

  // A tile template whose tileset the map does not use, and a template that is no template.
  map["tilesets"] = Json::array({{{"firstgid", 1}, {"source", "other.tsj"}}});
  std::string err = LoadError(map);
  EXPECT_NE(err.find("object 3: template 'tpl/crate.tj' shows a tile of '../t.tsj', a tileset the map does not use"),
            std::string::npos)
      << err;
  // Replaces the file's content with a valid JSON document of another type, which must be noticed
  // even though the file was read before under the same name.
  files["maps/tpl/crate.tj"] = R"({"type": "map"})";
  err = LoadError(map);
  EXPECT_NE(err.find("maps/tpl/crate.tj: not a Tiled object template"), std::string::npos) << err;
}

// Shapes mean what they show: a rectangle placing a template with a box collider gives the box
// its drawn size, a size property that disagrees is refused, and a stretched tile object is
// scaled to its size in the map (its picture and colliders with it).
TEST_F(TiledMapTest, RectanglesSizeTheirCollidersAndStretchedTilesScale) {
  files["templates/Zone.json"] = R"({"name": "Zone", "components": [{"type": "BoxCollider2D", "fields": {"isTrigger": true}}]})";
  // The rectangle is 128 x 64 px from (32, 96). That is 4 x 2 tiles with its centre at pixel (96,
  // 128), so the expected position is (3, 1).
  auto rect = [](int id, const char* name, Json props = Json::array()) {
    Json o = {{"id", id}, {"name", name}, {"type", "Zone"}, {"x", 32}, {"y", 96}, {"width", 128}, {"height", 64}};
    if (!props.empty()) o["properties"] = std::move(props);
    return o;
  };
  Json objects = Json::array({
      rect(1, "Drawn"),
      rect(2, "Agreeing", Json::array({Prop("BoxCollider2D.size", "string", "[4, 2]")})),
      {{"id", 3}, {"name", "Point"}, {"type", "Zone"}, {"point", true}, {"x", 32}, {"y", 32}},
      {{"id", 4}, {"name", "Wide"}, {"gid", 1}, {"x", 0}, {"y", 160}, {"width", 64}, {"height", 96}},
      {{"id", 5}, {"name", "Plain"}, {"gid", 1}, {"x", 0}, {"y", 160}, {"width", 32}, {"height", 32}},
  });
  auto roots = Load(Map(Json::array({Objects(objects)})));
  for (const char* n : {"Drawn", "Agreeing"}) {
    SCOPED_TRACE(n);
    GameObject* go = Root(roots, n);
    ASSERT_TRUE(go && go->GetComponent<BoxCollider2D>());
    EXPECT_FLOAT_EQ(go->GetComponent<BoxCollider2D>()->size.x, 4);
    EXPECT_FLOAT_EQ(go->GetComponent<BoxCollider2D>()->size.y, 2);
    // Sizing the box changes its size field alone; the trigger setting from the template must
    // survive it.
    EXPECT_TRUE(go->GetComponent<BoxCollider2D>()->isTrigger) << "the template's other fields stay";
    EXPECT_FLOAT_EQ(go->transform()->position().x, 3);
    EXPECT_FLOAT_EQ(go->transform()->position().y, 1);
  }
  ASSERT_NE(Root(roots, "Point"), nullptr);
  EXPECT_FLOAT_EQ(Root(roots, "Point")->GetComponent<BoxCollider2D>()->size.x, 1) << "a point keeps the template's box";
  // The tile is 32 x 32 px and drawn 64 x 96, so the scale is 2 by 3. The object hangs from its
  // bottom-left corner, which puts its centre at pixel (32, 112), or (1, 1.5) in the world.
  const Vec3 wide = Root(roots, "Wide")->transform()->localScale();
  EXPECT_FLOAT_EQ(wide.x, 2);
  EXPECT_FLOAT_EQ(wide.y, 3);
  EXPECT_FLOAT_EQ(Root(roots, "Wide")->transform()->position().x, 1) << "centred on its stretched extent";
  EXPECT_FLOAT_EQ(Root(roots, "Wide")->transform()->position().y, 1.5f);
  EXPECT_FLOAT_EQ(Root(roots, "Plain")->transform()->localScale().x, 1);

  // The property says 1 x 1 while the rectangle is drawn 4 x 2. The same property with [4, 2]
  // loads above, so it is the disagreement that is refused and not the property.
  const std::string err = LoadError(Map(
      Json::array({Objects(Json::array({rect(7, "PitKill", Json::array({Prop("BoxCollider2D.size", "string", "[1, 1]")}))}))})));
  EXPECT_NE(err.find("maps/t.tmj: layer 'Objects', object 7 ('PitKill'): property 'BoxCollider2D.size' is [1,1] but the "
                     "rectangle is drawn 4 x 2 tiles"),
            std::string::npos)
      << err;
}

TEST_F(TiledMapTest, BrokenTmxIsRefusedNamingFileAndLine) {
  if (!TiledXmlSupported()) {
    // In a build without XML support one short file is enough: the refusal must name it and tell
    // the designer what to save instead, whatever the file holds.
    files["maps/m.tmx"] = "<map/>";
    EXPECT_NE(ErrorOf("maps/m.tmx").find("maps/m.tmx: TMX maps are not supported in this build; save the map as JSON"),
              std::string::npos);
    return;
  }
  const std::string head =
      R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width="2" height="1" tilewidth="32" tileheight="32" infinite="0">
 <tileset firstgid="1" source="t.tsj"/>
)";
  // The message is a fragment of the expected error. For the unclosed element it ends before the
  // line number, so that case accepts whatever line the XML parser reports.
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"unclosed element",
       head + " <layer id=\"1\" name=\"G\" width=\"2\" height=\"1\">\n  <data encoding=\"csv\">1,0</data>\n</map>\n",
       "maps/m.tmx: not valid XML: line "},
      {"a word in the CSV",
       head + R"( <layer id="1" name="G" width="2" height="1"><data encoding="csv">1,x</data></layer></map>)",
       "maps/m.tmx: line 4: layer 'G': the CSV data holds 'x', not a tile number"},
      {"a bad number", head + R"( <layer id="1" name="G" width="two" height="1"><data encoding="csv">1,0</data></layer></map>)",
       "maps/m.tmx: line 4: 'width' must be a whole number, not 'two'"},
      {"not a map", "<tileset/>", "maps/m.tmx: not a Tiled map"},
      {"a missing .tsx tileset",
       R"(<map width="1" height="1" tilewidth="32" tileheight="32"><tileset firstgid="1" source="no.tsx"/></map>)",
       "tileset 'no.tsx' not found"},
  };
  // Pairs a .tmj name with XML content, so the extension leads to the JSON reader and the content
  // has to be recognised there.
  files["maps/x.tmj"] = head + "</map>";
  EXPECT_NE(ErrorOf("maps/x.tmj").find("maps/x.tmj: holds XML, not JSON"), std::string::npos) << "a TMX map named .tmj";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files["maps/m.tmx"] = c.text;
    const std::string e = ErrorOf("maps/m.tmx");
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
  // A well-formed map reads as its JSON would.
  files["maps/m.tmx"] = head + R"( <layer id="1" name="G" width="2" height="1"><data encoding="csv">
1,0
</data></layer></map>)";
  // Tiled puts line breaks around the CSV numbers; they must not be taken for cells or for bad
  // numbers.
  EXPECT_EQ(ErrorOf("maps/m.tmx"), "");
}

// Reloads keep what was parsed: the same files give the same scene and level bounds again, and
// a changed scene or map file (or a broken one) is read anew.
TEST_F(TiledMapTest, ReloadsKeepParsedFilesUntilTheyChange) {
  // Rewrites the map file with one named point and a given width, so a reload can be recognised by
  // the object's name and by the level's right edge.
  auto map = [this](const char* object, int width) {
    files["maps/t.tmj"] =
        Map(Json::array({Objects(Json::array({{{"id", 1}, {"name", object}, {"point", true}}}))}), width).dump();
  };
  // The right edge of the level in tiles, or -1 when no bounds are set, a value that no map here
  // can give.
  auto bounds = [this] { return engine->levelBounds() ? engine->levelBounds()->maxX : -1.0f; };
  files["scenes/A.json"] = R"({"map": "maps/t.tmj"})";
  map("P", 10);
  // The first load reads the files; the loop then repeats it with nothing changed and must see the
  // same object and bounds, with no objects piling up.
  engine->LoadSceneNow("A");
  for (int reload = 0; reload < 2; ++reload) {
    SCOPED_TRACE(reload);
    engine->LoadSceneNow("A");
    EXPECT_NE(engine->Find("P"), nullptr);
    EXPECT_EQ(engine->ObjectCount(), 1u);
    EXPECT_EQ(bounds(), 10.0f);
  }

  // The path stays the same while the content changes, so what was kept has to be matched by
  // content and not by name alone.
  map("Q", 12);
  engine->LoadSceneNow("A");
  EXPECT_EQ(engine->Find("P"), nullptr);
  EXPECT_NE(engine->Find("Q"), nullptr);
  EXPECT_EQ(bounds(), 12.0f);

  // This time the scene changes and the map does not: the map's object must appear again beside
  // the scene's new one.
  files["scenes/A.json"] = R"({"map": "maps/t.tmj", "objects": [{"name": "S"}]})";
  engine->LoadSceneNow("A");
  EXPECT_NE(engine->Find("Q"), nullptr);
  EXPECT_NE(engine->Find("S"), nullptr);

  // A file that no longer parses must raise an error, and the copy kept from the last good load
  // must not be used in its place. The map is broken first, then the scene as well.
  files["maps/t.tmj"] = "{";
  EXPECT_THROW(engine->LoadSceneNow("A"), SceneError);
  files["scenes/A.json"] = "[";
  EXPECT_THROW(engine->LoadSceneNow("A"), SceneError);
  files["scenes/A.json"] = R"({"map": "maps/t.tmj"})";
  map("R", 10);
  engine->LoadSceneNow("A");
  EXPECT_NE(engine->Find("R"), nullptr);
  // After two failed loads a good one must work again, and a count of 1 shows that nothing of the
  // earlier scenes was left behind.
  EXPECT_EQ(engine->ObjectCount(), 1u);
}

}  // namespace
}  // namespace td
