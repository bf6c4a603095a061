#include "app/App.h"

#include <cstdio>

namespace td::app {
int Main(int, char**) {
  std::puts("Thistledown " THISTLEDOWN_VERSION);
  return 0;
}
}  // namespace td::app
