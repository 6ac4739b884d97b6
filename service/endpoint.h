#pragma once

#include <string>
#include <string_view>

namespace velmora::service {

/// The URL of `path` below `endpoint`, which may or may not end in a slash.
inline std::string joinUrl(std::string endpoint, std::string_view path) {
  if (!endpoint.ends_with('/')) endpoint += '/';
  return endpoint.append(path);
}

}  // namespace velmora::service
