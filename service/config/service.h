#pragma once

#include <chrono>
#include <map>
#include <string>

#include "core/types/core_types.h"

namespace velmora::service::config {

/// The endpoint of a web service.
struct Service {
  /// A URL, which may lack its scheme and its path.
  std::string urn;
  std::chrono::milliseconds ttl = std::chrono::hours(24);

  bool operator==(const Service&) const = default;
};

using ServiceMap = std::map<Environment, Service>;

}  // namespace velmora::service::config
