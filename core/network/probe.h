#pragma once

#include "core/network/networkstate.h"

namespace velmora {

/// Asks the system afresh. One that cannot tell counts as online, so that it never holds events
/// back.
NetworkState probeNetwork();

}  // namespace velmora
