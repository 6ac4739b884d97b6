#pragma once

#include <iosfwd>

namespace velmora {

enum class NetworkState { Offline = 0, Online = 1 };

std::ostream& operator<<(std::ostream& stream, NetworkState state);

}  // namespace velmora
