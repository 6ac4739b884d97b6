#pragma once

#include <iosfwd>
#include <string>

#include "core/http/headers.h"

namespace velmora::http {

enum class Verb { Get = 0, Post = 1 };

std::ostream& operator<<(std::ostream& stream, Verb verb);

struct Request {
  /// Written to the log, so a secret belongs in a header.
  std::string url;
  Verb verb = Verb::Get;
  Headers headers{};
  std::string body{};
};

}  // namespace velmora::http
