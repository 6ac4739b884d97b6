#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace velmora {

/// The names of the values 0, 1, 2, ... of an enumeration.
using NameTable = std::span<const std::string_view>;

/// Nothing for a value outside the table.
template <typename Value>
constexpr std::optional<std::string_view> nameOf(Value value, NameTable names) {
  const auto index = static_cast<std::size_t>(value);
  if (index >= names.size()) return std::nullopt;
  return names[index];
}

/// An error category whose messages come from a table. All arguments must be static.
class NamedErrorCategory : public std::error_category {
 public:
  /// A code outside the table reads as `unrecognized` followed by its number.
  NamedErrorCategory(const char* name, NameTable messages,
                     const char* unrecognized = "Unrecognized error code: ")
      : name_(name), messages_(messages), unrecognized_(unrecognized) {}

  const char* name() const noexcept override { return name_; }

  std::string message(int code) const override {
    const auto text = nameOf(code, messages_);
    return text ? std::string(*text) : unrecognized_ + std::to_string(code);
  }

 private:
  const char* name_;
  NameTable messages_;
  const char* unrecognized_;
};

}  // namespace velmora
