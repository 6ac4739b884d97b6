#pragma once

#include <ostream>
#include <string_view>

#include "core/types/names.h"

namespace velmora {

/// What a line does with events. Ordered, so that several bounds combine with `std::min`.
enum class PipelineState {
  Off,       ///< Refuses them.
  SaveOnly,  ///< Stores them.
  On,        ///< Stores and sends them.
};

inline std::ostream& operator<<(std::ostream& stream, PipelineState state) {
  static constexpr std::string_view kNames[] = {"Off", "SaveOnly", "On"};
  return stream << nameOf(state, kNames).value_or("");
}

}  // namespace velmora
