#pragma once

#include <string>

#include "core/utils/stringhelper.h"

namespace velmora::service::qolm {

/// The user's choice about being tracked, in the words of the tracking-flag service.
struct TrackingFlag {
  std::string value;

  bool isOptOut() const { return equalsIgnoreCase(value, "Opt-out"); }
};

}  // namespace velmora::service::qolm
