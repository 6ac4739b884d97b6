/*
 * Turns the reader's flat run of events into calls on a stack of parsers, one for each open
 * container. The root parser takes the outermost object, and each container within goes to the
 * parser that the enclosing one hands out. A name waits in the handler for the value that follows
 * it. Syntax errors and standard exceptions come back as error codes, while the position goes only
 * to the log.
 */
#include "core/json/parser.h"

#include <rapidjson/error/en.h>

#include <istream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "core/json/limits.h"
#include "core/json/reader.h"
#include "core/logging/log.h"
#include "core/types/names.h"
#include "core/utils/lifetime.h"

namespace velmora {
namespace {

constexpr char kTag[] = "json";

// A message's place is its code, from 0 for `Success` to 18 for `ExceptionThrown`, so the order
// must follow `JsonErrorCode`.
constexpr std::string_view kErrorMessages[] = {
    "Success",
    "The document is empty.",
    "The document root must not follow by other values.",
    "Invalid value.",
    "Missing a name for object member.",
    "Missing a colon after a name of object member.",
    "Missing a comma or '}' after an object member.",
    "Missing a comma or ']' after an array element.",
    "Incorrect hex digit after \\u escape in string.",
    "The surrogate pair in string is invalid.",
    "Invalid escape character in string.",
    "Missing a closing quotation mark in string.",
    "Invalid encoding in string.",
    "Number too big to be stored in double.",
    "Miss fraction part in number.",
    "Miss exponent in number.",
    "Parsing was terminated.",
    "Unspecific syntax error.",
    "ExceptionThrown",
};

/// A text that notices when the reader has run into its end.
class TextStream : public rapidjson::MemoryStream {
 public:
  explicit TextStream(std::string_view text) : MemoryStream(text.data(), text.size()) {}

  char Peek() {
    // The base class gives a NUL at the end, just as for a NUL within the text; this comparison
    // tells the two apart.
    exhausted_ = src_ == end_;
    return MemoryStream::Peek();
  }

  /// How much has been read, or -1 after the end.
  std::int64_t position() const { return exhausted_ ? -1 : static_cast<std::int64_t>(Tell()); }

 private:
  bool exhausted_ = false;
};

/// Hands each event of the reader to the parser of the innermost open container.
class JsonParseHandler {
 public:
  using Size = rapidjson::SizeType;

  explicit JsonParseHandler(std::shared_ptr<JsonParser> root) : root_(std::move(root)) {}

  bool Null() { return deliver(&JsonParser::onNull); }
  bool Bool(bool value) { return deliver(&JsonParser::onBool, value); }
  bool Int64(std::int64_t value) { return deliver(&JsonParser::onInt, value); }
  bool Uint64(std::uint64_t value) { return deliver(&JsonParser::onUint, value); }
  bool Double(double value) { return deliver(&JsonParser::onDouble, value); }

  bool String(const char* text, Size size, bool /*copy*/) {
    return deliver(&JsonParser::onString, std::string(text, size));
  }

  bool Key(const char* text, Size size, bool /*copy*/) {
    key_.assign(text, size);
    return true;
  }

  // Moving from `root_` leaves it null, so only the first object goes to the root parser.
  bool StartObject() { return open(root_ ? std::move(root_) : current().onObject(key_)); }
  // For a root array no parser is open yet, so `current` throws, as it does for a lone value such
  // as 12.
  bool StartArray() { return open(current().onArray(key_)); }
  bool EndObject(Size /*count*/) { return close(); }
  bool EndArray(Size /*count*/) { return close(); }

 private:
  JsonParser& current() const {
    if (open_.empty() || !open_.back()) {
      throw std::runtime_error("JSON Parse Error: No Current Handler for item: " + key_);
    }
    return *open_.back();
  }

  template <typename Event, typename... Value>
  bool deliver(Event event, const Value&... value) {
    (current().*event)(key_, value...);
    key_.clear();
    return true;
  }

  bool open(std::shared_ptr<JsonParser> parser) {
    open_.push_back(std::move(parser));
    // The name belonged to the container and not to its contents: for {"a":[1,2]}, `onArray` gets
    // a, and both numbers get an empty key.
    key_.clear();
    return true;
  }

  bool close() {
    if (!key_.empty()) throw std::runtime_error("End Object with a spare name: " + key_);
    current().onEnd();
    open_.pop_back();
    return true;
  }

  /// Null once the root object has begun.
  std::shared_ptr<JsonParser> root_;
  std::vector<std::shared_ptr<JsonParser>> open_;
  std::string key_;
};

void logParseError(std::int64_t position, const char* reason) {
  VELMORA_LOG(Debug, kTag) << "JsonParser Failed to parse at: " << position
                           << " Reason: " << reason;
}

}  // namespace

const std::error_category& jsonErrorCategory() {
  // Error codes compare their categories by address, so all of them must share this one object.
  static const Immortal<NamedErrorCategory> category("json_error", kErrorMessages,
                                                     "Unrecognized JSON error code ");
  return *category;
}

std::error_code make_error_code(JsonErrorCode code) {
  return {static_cast<int>(code), jsonErrorCategory()};
}

std::error_code JsonParser::parse(std::string_view text, std::shared_ptr<JsonParser> root) {
  // Declared outside the `try` so that the position can still be logged after an exception.
  TextStream stream(text);
  try {
    JsonParseHandler handler(std::move(root));
    const auto result = detail::readJson(stream, handler, kMaxJsonDepth);
    if (result.IsError()) {
      logParseError(stream.position(), rapidjson::GetParseError_En(result.Code()));
    }
    // The reader's codes and ours agree from 0 to 17. `Success` becomes an error code that tests
    // false.
    return static_cast<JsonErrorCode>(result.Code());
  } catch (const std::exception& error) {
    logParseError(stream.position(), error.what());
    return JsonErrorCode::ExceptionThrown;
  }
}

std::error_code JsonParser::parse(std::istream& stream, std::shared_ptr<JsonParser> root) {
  // The temporary string lives until the inner call returns, which is as long as the view of it is
  // needed.
  return parse(std::string(std::istreambuf_iterator<char>(stream), {}), std::move(root));
}

// A fresh parser swallows the nested members. If this one were returned, a derived parser would
// take them for its own.
std::shared_ptr<JsonParser> JsonDefaultParser::onObject(const std::string& /*key*/) {
  return std::make_shared<JsonDefaultParser>(false);
}

std::shared_ptr<JsonParser> JsonDefaultParser::onArray(const std::string& /*key*/) {
  return std::make_shared<JsonDefaultParser>(true);
}

}  // namespace velmora
