#include "core/network/probe.h"

namespace velmora {

// Linux has no one answer to the question; a send that fails is retried all the same.
NetworkState probeNetwork() { return NetworkState::Online; }

}  // namespace velmora
