#pragma once

namespace td {
// Registers the engine's own component types (physics, drawing, UI, sound) for scene files.
void register_engine_components();
}  // namespace td
