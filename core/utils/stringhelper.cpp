#include "core/utils/stringhelper.h"

#include <algorithm>
#include <exception>

#include "core/logging/log.h"

namespace velmora {
namespace {

constexpr char kTag[] = "utils";

}  // namespace

std::string toLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = toLower(c);
  return lower;
}

bool equalsIgnoreCase(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right, [](char a, char b) { return toLower(a) == toLower(b); });
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

int stoi(const std::string& text) noexcept {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    VELMORA_LOG(Error, kTag) << "stoi failed: invalid str=" << text;
    return -1;
  }
}

}  // namespace velmora
