#pragma once

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

// RapidJSON's reader, made safe for any text. Private to this folder.

namespace velmora::detail {

/// Throws when memory runs out, where RapidJSON's own allocator hands on a null pointer.
struct JsonAllocator : rapidjson::CrtAllocator {
  void* Malloc(std::size_t size) { return Realloc(nullptr, 0, size); }

  void* Realloc(void* block, std::size_t oldSize, std::size_t size) {
    void* result = CrtAllocator::Realloc(block, oldSize, size);
    if (!result && size > 0) throw std::bad_alloc();
    return result;
  }
};

using JsonReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator>;

/// Passes events on to `Handler`, and stops at nesting or a number that we could not cope with.
template <typename Handler>
class GuardedHandler {
 public:
  using Size = rapidjson::SizeType;

  GuardedHandler(Handler& handler, int maxDepth) : handler_(handler), levelsLeft_(maxDepth) {}

  bool sawInfinity() const { return sawInfinity_; }

  bool Null() { return handler_.Null(); }
  bool Bool(bool value) { return handler_.Bool(value); }
  bool Int(int value) { return handler_.Int64(value); }
  bool Uint(unsigned value) { return handler_.Uint64(value); }
  bool Int64(std::int64_t value) { return handler_.Int64(value); }
  bool Uint64(std::uint64_t value) { return handler_.Uint64(value); }
  bool String(const char* text, Size size, bool copy) { return handler_.String(text, size, copy); }
  bool Key(const char* text, Size size, bool copy) { return handler_.Key(text, size, copy); }
  bool StartObject() { return --levelsLeft_ >= 0 && handler_.StartObject(); }
  bool StartArray() { return --levelsLeft_ >= 0 && handler_.StartArray(); }

  bool EndObject(Size count) {
    ++levelsLeft_;
    return handler_.EndObject(count);
  }

  bool EndArray(Size count) {
    ++levelsLeft_;
    return handler_.EndArray(count);
  }

  /// The reader makes infinity of 9e308, which could never be written again.
  bool Double(double value) {
    sawInfinity_ = std::isinf(value);
    return !sawInfinity_ && handler_.Double(value);
  }

  /// Numbers arrive as text and are converted here, because a negative exponent near the limit of
  /// `int` overflows in RapidJSON's conversion, which then reads far outside a table.
  bool RawNumber(const char* text, Size size, bool /*copy*/) {
    if (vanishes({text, size})) return Double(*text == '-' ? -0.0 : 0.0);
    rapidjson::MemoryStream number(text, size);
    return !JsonReader().Parse(number, *this).IsError();
  }

 private:
  static bool vanishes(std::string_view number) {
    constexpr std::size_t kMaxExponentDigits = 8;

    const std::size_t sign = number.find('-', 1);
    if (sign == std::string_view::npos) return false;
    const std::size_t digits = number.find_first_not_of('0', sign + 1);
    return digits != std::string_view::npos && number.size() - digits > kMaxExponentDigits;
  }

  Handler& handler_;
  int levelsLeft_;
  bool sawInfinity_ = false;
};

/// Sends the events of one JSON text to `handler`. Nesting beyond `maxDepth` ends it with
/// `kParseErrorTermination`.
template <typename Stream, typename Handler>
rapidjson::ParseResult readJson(Stream& stream, Handler& handler, int maxDepth) {
  GuardedHandler<Handler> guarded(handler, maxDepth);
  auto result = JsonReader().Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, guarded);
  if (guarded.sawInfinity()) result.Set(rapidjson::kParseErrorNumberTooBig, result.Offset());
  return result;
}

}  // namespace velmora::detail
