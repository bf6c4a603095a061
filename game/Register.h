#pragma once

namespace td {
class Engine;
}

namespace td::game {
// Registers every game component type with the engine's type registry.
void register_all();
// Adds the game's sections to run reports: the shared record, the HUD texts.
void InstallReportSections(Engine& engine);
}  // namespace td::game
