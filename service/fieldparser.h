#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/parser.h"

namespace velmora::service {

// A record says how it is read from JSON with a table of `Fields`. The table points into the
// record, which must outlive it.

struct Field;
using Fields = std::vector<Field>;

struct NumberReader {
  std::function<void(std::uint64_t number)> read;
};

struct StringReader {
  std::function<void(const std::string& text)> read;
};

struct ObjectReader {
  /// Gives the fields of the object that begins under `key`.
  std::function<Fields(const std::string& key)> open;
};

struct ArrayReader {
  /// Gives the fields of the array that begins under `key`; its elements have no key.
  std::function<Fields(const std::string& key)> open;
};

/// Where a value goes. Each kind takes one JSON type; a number must be a whole one, not negative.
using Target = std::variant<bool*, std::uint64_t*, std::chrono::milliseconds*, std::string*,
                            NumberReader, StringReader, ObjectReader, ArrayReader>;

struct Field {
  std::optional<std::string_view> key;
  Target target;
};

inline constexpr std::nullopt_t kAnyKey = std::nullopt;

ObjectReader object(Fields members);
ArrayReader array(Target element);

/// A string that names a value of an enumeration.
template <typename Enum>
StringReader converted(Enum& value, Enum (*fromString)(std::string_view)) {
  return {[&value, fromString](const std::string& text) { value = fromString(text); }};
}

/// A string from which a new last element of `list` is made.
template <typename Element>
StringReader appendTo(std::vector<Element>& list) {
  return {[&list](const std::string& text) { list.emplace_back(text); }};
}

/// `reader`, but `container` is emptied when the object or array begins.
template <typename Container, typename Reader>
Reader replacing(Container& container, Reader reader) {
  return {[&container, open = std::move(reader.open)](const std::string& key) {
    container.clear();
    return open(key);
  }};
}

/// Reads one object or array into its fields. A value that has no field, or is not of its field's
/// type, is passed over with all that it holds.
class FieldParser : public JsonDefaultParser {
 public:
  explicit FieldParser(Fields fields, bool isArray = false)
      : JsonDefaultParser(isArray), fields_(std::move(fields)) {}

  void onBool(const std::string& key, bool value) override;
  void onUint(const std::string& key, std::uint64_t value) override;
  void onString(const std::string& key, const std::string& value) override;
  std::shared_ptr<JsonParser> onObject(const std::string& key) override;
  std::shared_ptr<JsonParser> onArray(const std::string& key) override;

 private:
  /// Null unless `key` has a target of this kind.
  template <typename Kind>
  const Kind* find(std::string_view key) const;

  Fields fields_;
};

}  // namespace velmora::service
