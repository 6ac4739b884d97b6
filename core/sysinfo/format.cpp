#include "core/sysinfo/format.h"

#include <algorithm>

#include "core/utils/stringhelper.h"

namespace velmora::sysinfo::detail {

std::string formatMachineId(std::string stored) {
  std::erase_if(stored, [](char c) { return c == '{' || c == '}'; });
  return std::string(trim(stored));
}

std::string format(const Device& device) {
  std::string name = device.product + '_' + device.manufacturer + '_' + device.family;
  const auto isSpace = [](char c) { return trim({&c, 1}).empty(); };
  std::ranges::replace_if(name, isSpace, '-');
  return name;
}

std::string format(const MacAddress& address) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : address) {
    if (!text.empty()) text += '-';
    text += {kDigits[byte / 16], kDigits[byte % 16]};
  }
  return text;
}

std::string format(const Digitizer& digitizer) {
  const std::string pen = digitizer.pen ? "supports pen; " : "no pen support; ";
  if (!digitizer.touch && digitizer.touchPoints < 1) return pen + "no touch support";
  return pen + "supports touch with " + std::to_string(digitizer.touchPoints) + " touch points";
}

std::string format(const Screen& screen) {
  return std::to_string(screen.width) + 'x' + std::to_string(screen.height);
}

}  // namespace velmora::sysinfo::detail
