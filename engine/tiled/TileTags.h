#pragma once
#include <string>
#include <string_view>

namespace td {

// What the tags of a map's tiles mean to the game. The game declares them once at start-up, as
// it registers its component types, and the Tiled importer reads them; a tag declared nowhere is
// plain ground (solid tiles stand, others are only drawn). Declaring the same thing twice is
// harmless (tests register more than once).
class TileTags {
 public:
  // A hazard's tiles ("Water", "Enemy") are trigger volumes, solid or not: the game reacts to
  // what enters them, nothing stands on them.
  static void DeclareHazard(std::string tag);
  // A solid tile of this tag is an object of its own placed from the template ("Breakable" tiles
  // are crates, so that one breaks alone). Throws std::logic_error when the tag already has
  // another template.
  static void DeclareTemplate(std::string tag, std::string templateName);

  static bool IsHazard(std::string_view tag);
  static const std::string* TemplateOf(std::string_view tag);  // null: the tile stays in its layer
};

}  // namespace td
