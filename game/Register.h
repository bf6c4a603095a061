#pragma once

#include <string>
#include <vector>

namespace td {
class Engine;
}

namespace td::game {
// Registers every game component type with the engine's type registry.
void register_all();
// The languages the game speaks: English and one assets/po/CODE.po each. The player's option
// "language" offers these and "auto" (the system's).
const std::vector<std::string>& Languages();
// Adds the game's sections to run reports: the shared record, the HUD texts.
void InstallReportSections(Engine& engine);
}  // namespace td::game
