#include "game/Register.h"

namespace td::game {
void register_all() {}
}  // namespace td::game
