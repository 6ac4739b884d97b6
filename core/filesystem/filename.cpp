#include "core/filesystem/filename.h"

#include <algorithm>

#include "core/utils/unicode.h"

namespace velmora {
namespace {

constexpr std::string_view kReserved = R"(<>:"/\|?*)";

}  // namespace

std::string sanitizeFileName(std::string_view text) {
  const auto isUnfit = [wellFormed = isValidUtf8(text)](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < ' ' || (byte > 0x7F && !wellFormed) || kReserved.find(c) != kReserved.npos;
  };
  std::string name(text);
  std::ranges::replace_if(name, isUnfit, '_');
  return name;
}

bool isPlainFileName(std::string_view name) {
  // Windows drops the dots and spaces that end a name, so more than "." and ".." lead elsewhere.
  return name.find_first_not_of(". ") != name.npos && sanitizeFileName(name) == name;
}

}  // namespace velmora
