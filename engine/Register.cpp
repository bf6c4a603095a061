#include "engine/Register.h"

namespace td {
void register_engine_components() {}
}  // namespace td
