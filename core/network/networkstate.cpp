#include "core/network/networkstate.h"

#include <ostream>

#include "core/types/names.h"

namespace velmora {
namespace {

constexpr std::string_view kStates[] = {"offline", "online"};

}  // namespace

std::ostream& operator<<(std::ostream& stream, NetworkState state) {
  return stream << nameOf(state, kStates).value_or("(unknown)");
}

}  // namespace velmora
