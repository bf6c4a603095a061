#pragma once

namespace td::game {
// Registers every game component type with the engine's type registry.
void register_all();
}  // namespace td::game
