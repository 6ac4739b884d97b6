#include "core/http/request.h"

#include <ostream>

#include "core/types/names.h"

namespace velmora::http {

std::ostream& operator<<(std::ostream& stream, Verb verb) {
  static constexpr std::string_view kNames[] = {"GET", "POST"};
  return stream << nameOf(verb, kNames).value_or("");
}

}  // namespace velmora::http
