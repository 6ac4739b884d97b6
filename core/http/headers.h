#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "core/utils/stringhelper.h"

namespace velmora {

struct ci_map_traits {
  /// Orders names by their unsigned bytes, with ASCII letters in lower case.
  struct comp {
    using is_transparent = void;

    bool operator()(std::string_view left, std::string_view right) const {
      const auto fold = [](char c) { return static_cast<unsigned char>(toLower(c)); };
      return std::ranges::lexicographical_compare(left, right, {}, fold, fold);
    }
  };
};

namespace http {

/// Values by header name, in whatever case.
using Headers = std::map<std::string, std::string, ci_map_traits::comp>;

}  // namespace http
}  // namespace velmora
