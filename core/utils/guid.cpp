#include "core/utils/guid.h"

#include <random>
#include <string_view>

namespace velmora {
namespace {

Uuid drawFallbackUuid() {
  std::random_device random;
  Uuid uuid;
  for (auto& byte : uuid) byte = static_cast<std::uint8_t>(random());
  return uuid;
}

}  // namespace

Uuid createUuid() {
  constexpr std::size_t kVersionByte = 6;
  constexpr std::size_t kVariantByte = 8;

  const auto drawn = detail::drawSystemUuid();
  Uuid uuid = drawn ? *drawn : drawFallbackUuid();
  uuid[kVersionByte] = (uuid[kVersionByte] & 0x0F) | 0x40;
  uuid[kVariantByte] = (uuid[kVariantByte] & 0x3F) | 0x80;
  return uuid;
}

std::string uuidToString(const Uuid& uuid) {
  constexpr std::string_view kDigits = "0123456789abcdef";

  std::string text = "00000000-0000-0000-0000-000000000000";
  char* out = text.data();
  for (const std::uint8_t byte : uuid) {
    if (*out == '-') ++out;
    *out++ = kDigits[byte >> 4];
    *out++ = kDigits[byte & 0x0F];
  }
  return text;
}

std::string generateGuid() { return uuidToString(createUuid()); }

}  // namespace velmora
