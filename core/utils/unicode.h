#pragma once

#include <string>
#include <string_view>

namespace velmora {

bool isValidUtf8(std::string_view text);

/// `text` with U+FFFD for each byte that is no part of a well-formed character.
std::string toValidUtf8(std::string text);

// A wide string holds UTF-16 units, also where `wchar_t` could hold more.

/// Never fails: a surrogate without its partner becomes U+FFFD.
std::string toUtf8(std::wstring_view wide);

/// Throws `std::range_error` for anything but well-formed UTF-8.
std::wstring toWide(std::string_view utf8);

}  // namespace velmora
