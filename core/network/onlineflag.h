#pragma once

namespace velmora {

/// Whether the network was up when the session last heard of it; false until then. Takes no lock.
bool isNetworkOnline();

/// Gives the previous value.
bool setNetworkOnline(bool online);

}  // namespace velmora
