#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Case and white space are those of ASCII here, whatever locale the host has set.

constexpr char toLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char toUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] std::string toLower(std::string_view text);

bool equalsIgnoreCase(std::string_view left, std::string_view right);

/// `text` without its leading and trailing white space.
[[nodiscard]] std::string_view trim(std::string_view text);

/// The decimal number that `text` starts with. Logs an error and gives -1 if there is none, or if
/// it does not fit.
int stoi(const std::string& text) noexcept;

}  // namespace velmora
