/*
 * Keeps two process-wide tables, hazard tags and tag-to-template names, which the declaring calls
 * fill and the lookups read without locking.
 */
#include "engine/tiled/TileTags.h"

#include <map>
#include <set>
#include <stdexcept>

namespace td {
namespace {

// Transparent std::less<> lets find take a string_view without building a string.
std::set<std::string, std::less<>>& Hazards() {
  static std::set<std::string, std::less<>> tags;
  return tags;
}

std::map<std::string, std::string, std::less<>>& Templates() {
  static std::map<std::string, std::string, std::less<>> byTag;
  return byTag;
}

}  // namespace

void TileTags::DeclareHazard(std::string tag) { Hazards().insert(std::move(tag)); }

void TileTags::DeclareTemplate(std::string tag, std::string templateName) {
  // emplace leaves an existing entry alone, so a conflicting declaration throws with the first
  // template still in place.
  auto [it, added] = Templates().emplace(tag, templateName);
  if (!added && it->second != templateName)
    throw std::logic_error("tile tag '" + tag + "' declared with template '" + it->second + "' and '" + templateName + "'");
}

bool TileTags::IsHazard(std::string_view tag) { return Hazards().find(tag) != Hazards().end(); }

const std::string* TileTags::TemplateOf(std::string_view tag) {
  auto it = Templates().find(tag);
  return it == Templates().end() ? nullptr : &it->second;
}

}  // namespace td
