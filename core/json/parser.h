#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace velmora {

/// Why a parse failed. 1 to 17 are RapidJSON's numbers.
enum class JsonErrorCode {
  Success = 0,
  DocumentEmpty = 1,
  DocumentRootNotSingular = 2,
  ValueInvalid = 3,
  ObjectMissName = 4,
  ObjectMissColon = 5,
  ObjectMissCommaOrCurlyBracket = 6,
  ArrayMissCommaOrSquareBracket = 7,
  StringUnicodeEscapeInvalidHex = 8,
  StringUnicodeSurrogateInvalid = 9,
  StringEscapeInvalid = 10,
  StringMissQuotationMark = 11,
  StringInvalidEncoding = 12,
  NumberTooBig = 13,
  NumberMissFraction = 14,
  NumberMissExponent = 15,
  /// The text is nested deeper than `kMaxJsonDepth`.
  Termination = 16,
  UnspecificSyntaxError = 17,
  /// A parser threw, or the root is not an object.
  ExceptionThrown = 18,
};

const std::error_category& jsonErrorCategory();
std::error_code make_error_code(JsonErrorCode code);

/// Receives the contents of one object or array, in the order of the text. `key` is the member's
/// name, and empty for an element of an array. A parser rejects a value by throwing.
class JsonParser {
 public:
  /// Delivers the object in `text` to `root`, and what is nested in it to the parsers that `root`
  /// hands out. A NUL ends the text. What was delivered before an error stays delivered.
  static std::error_code parse(std::string_view text, std::shared_ptr<JsonParser> root);

  /// The same for all that is left in `stream`.
  static std::error_code parse(std::istream& stream, std::shared_ptr<JsonParser> root);

  virtual ~JsonParser() = default;

  virtual void onNull(const std::string& key) = 0;
  virtual void onBool(const std::string& key, bool value) = 0;
  /// An integer written with a minus sign.
  virtual void onInt(const std::string& key, std::int64_t value) = 0;
  virtual void onUint(const std::string& key, std::uint64_t value) = 0;
  /// Every number that is not written as a 64-bit integer: 5.0 and 5e0 too.
  virtual void onDouble(const std::string& key, double value) = 0;
  virtual void onString(const std::string& key, const std::string& value) = 0;

  /// These give the parser for the container that begins; never null.
  virtual std::shared_ptr<JsonParser> onObject(const std::string& key) = 0;
  virtual std::shared_ptr<JsonParser> onArray(const std::string& key) = 0;

  /// This parser's own container has closed.
  virtual void onEnd() = 0;

  virtual bool isObject() const = 0;
};

/// Ignores everything. A concrete parser derives from it and overrides what it wants.
class JsonDefaultParser : public JsonParser {
 public:
  explicit JsonDefaultParser(bool isArray = false) : isArray_(isArray) {}

  void onNull(const std::string& /*key*/) override {}
  void onBool(const std::string& /*key*/, bool /*value*/) override {}
  void onInt(const std::string& /*key*/, std::int64_t /*value*/) override {}
  void onUint(const std::string& /*key*/, std::uint64_t /*value*/) override {}
  void onDouble(const std::string& /*key*/, double /*value*/) override {}
  void onString(const std::string& /*key*/, const std::string& /*value*/) override {}
  std::shared_ptr<JsonParser> onObject(const std::string& key) override;
  std::shared_ptr<JsonParser> onArray(const std::string& key) override;
  void onEnd() override {}
  bool isObject() const override { return !isArray_; }

 private:
  bool isArray_;
};

/// Collects the members of an object that are strings. Of a repeated name the first value stays.
class StringMapParser : public JsonDefaultParser {
 public:
  explicit StringMapParser(std::unordered_map<std::string, std::string>* map) : map_(map) {}

  void onString(const std::string& key, const std::string& value) override {
    map_->try_emplace(key, value);
  }

 private:
  std::unordered_map<std::string, std::string>* map_;
};

/// Appends the strings of an array to a vector or, given an `ElementParser` that is made from an
/// `Element*`, its objects. Elements of any other kind are ignored.
template <typename Element, typename ElementParser = void>
class ArrayParser : public JsonDefaultParser {
 public:
  explicit ArrayParser(std::vector<Element>* elements)
      : JsonDefaultParser(true), elements_(elements) {}

  void onString(const std::string& /*key*/, [[maybe_unused]] const std::string& value) override {
    if constexpr (std::is_void_v<ElementParser>) elements_->push_back(value);
  }

  std::shared_ptr<JsonParser> onObject([[maybe_unused]] const std::string& key) override {
    if constexpr (std::is_void_v<ElementParser>) {
      return JsonDefaultParser::onObject(key);
    } else {
      return std::make_shared<ElementParser>(&elements_->emplace_back());
    }
  }

 private:
  std::vector<Element>* elements_;
};

}  // namespace velmora

template <>
struct std::is_error_code_enum<velmora::JsonErrorCode> : std::true_type {};
