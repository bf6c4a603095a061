#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace td {

class Engine;

// Turns a Tiled map (JSON ".tmj", orthogonal, finite, tilesets embedded or in ".tsj" files) into
// scene object entries for the scene loader, so map content is built, referenced and checked
// like any other scene object.
//
// - One tile is one world unit; y points up: a pixel point (x, y) lands at
//   (x / tilewidth, (mapHeightPx - y) / tileheight).
// - A tile layer becomes a root object named after the layer holding one TilemapRenderer (the
//   tiles' frames, flips, the layers' tint and opacity, the layer's "sortingOrder") and a child
//   "c_<n>" per collision rectangle: solid tiles, and tiles of a hazard tag (the game declares
//   them in TileTags: "Water", "Enemy") as triggers, merged into few rectangles per tile "tag"
//   (one-way tiles apart); rectangles and polygons drawn in Tiled's collision editor replace a
//   tile's full box. A solid tile whose tag has a template (TileTags: "Breakable" tiles are
//   "Crate"s) is an object of its own instead: a child "t_<col>_<row>" built from the template,
//   showing the tile's picture, so breaking it takes that tile only. Layer properties:
//   "sortingOrder" (int), "collision" (bool), "physicsLayer" (layer name, default "Ground").
//   Tile properties: "frame", "solid", "tag", "oneWay". Layer data: CSV, or Base64 plain, zlib,
//   gzip or zstd. At most 2048 x 2048 cells a layer and 8 M cells over all layers.
// - Objects sit at their centre (rectangles, tile objects; Tiled's rotation kept), points and
//   polygons at their point. A hidden object is built inactive.
// - An object with a class (or 1.8 "type") places the template of that name; its custom
//   properties override component fields ("field", "Component.field",
//   "Child/Path:Component.field"); a flipped tile object flips the template's SpriteRenderer.
//   Points and plain rectangles become empty positioned objects; a rectangle with "trigger"
//   true becomes a trigger volume (static body, trigger box of its size); a polygon or
//   polyline without a class becomes ground (static EdgeCollider2D, tag and layer "Ground"
//   unless set); a tile object without a class becomes a sprite. "tag", "active", "layer", "z"
//   and "trigger" are reserved property names.
// - Refused, with the map, layer or object named: what the game cannot honour (ellipses and
//   text without a class, image layers, parallax factors, tile animations, infinite or
//   non-orthogonal maps), numbers out of range, layers that disagree with the map's size.
// - The map's extent, (0, 0) to (width, height), becomes the engine's level bounds.
// - Root names stay unique: a later object (or layer) whose name is taken gets "_<id>" added.
//
// `mapRelPath` is under the assets folder ("maps/Level1.tmj"). Throws SceneError naming the
// map file, the layer or object (id and name) and the property at fault.
nlohmann::json ImportTiledMap(Engine& engine, const std::string& mapRelPath);

}  // namespace td
