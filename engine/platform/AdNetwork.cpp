/*
 * Holds one non-owning network pointer, null until SetNetwork, replaced without deleting the old.
 */
#include "engine/platform/AdNetwork.h"

namespace td::ads {
namespace {
AdNetwork* g_network = nullptr;
}
AdNetwork* Network() { return g_network; }
void SetNetwork(AdNetwork* network) { g_network = network; }
}  // namespace td::ads
