#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

/// The 16 bytes of a GUID in RFC 4122 order.
using Uuid = std::array<std::uint8_t, 16>;

/// The length of the text of a GUID.
inline constexpr std::size_t kGuidLength = 36;

/// A new random (version 4) GUID.
Uuid createUuid();

/// Lower-case hexadecimal in groups of 8-4-4-4-12.
std::string uuidToString(const Uuid& uuid);

/// The text of a new GUID.
std::string generateGuid();

namespace detail {

/// Random bytes from the platform; nothing if it has none to give.
std::optional<Uuid> drawSystemUuid();

}  // namespace detail
}  // namespace velmora
