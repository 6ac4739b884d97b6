#include "core/utils/unicode.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace velmora {
namespace {

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = (1 << kSurrogateBits) - 1;
constexpr char32_t kFirstPaired = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kReplacement = 0xFFFD;

/// The lowest code point that needs one, two or three bytes after the lead byte.
constexpr char32_t kLowestWithTail[] = {0x80, 0x800, 0x10000};

bool isIn(char32_t surrogates, char32_t unit) { return (unit & ~kSurrogateMask) == surrogates; }

bool isScalarValue(char32_t code) {
  return code <= kLastCodePoint && !isIn(kHighSurrogates, code) && !isIn(kLowSurrogates, code);
}

void appendUtf8(std::string& out, char32_t code) {
  constexpr char32_t kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};

  int tail = 0;
  for (const char32_t lowest : kLowestWithTail) tail += code >= lowest;
  out += static_cast<char>(kLeadMarks[tail] | code >> 6 * tail);
  while (tail-- > 0) out += static_cast<char>(0x80 | (code >> 6 * tail & 0x3F));
}

/// Takes one code point off the front of a text that is not empty; nothing if it is malformed.
std::optional<char32_t> takeCodePoint(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const auto length = static_cast<std::size_t>(std::countl_one(lead));
  if (length == 0) {
    text.remove_prefix(1);
    return lead;
  }
  if (length == 1 || length > 4 || length > text.size()) return std::nullopt;

  char32_t code = lead & 0x7F >> length;
  for (const char byte : text.substr(1, length - 1)) {
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (byte & 0x3F);
  }
  if (code < kLowestWithTail[length - 2] || !isScalarValue(code)) return std::nullopt;
  text.remove_prefix(length);
  return code;
}

/// Takes whole words of ASCII off the front, which is nearly all of most texts.
void skipAsciiWords(std::string_view& text) {
  using Word = std::uintptr_t;
  constexpr Word kTopBits = ~Word{0} / 0xFF * 0x80;

  for (Word word; text.size() >= sizeof word; text.remove_prefix(sizeof word)) {
    std::memcpy(&word, text.data(), sizeof word);
    if (word & kTopBits) return;
  }
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (skipAsciiWords(text); !text.empty(); skipAsciiWords(text)) {
    if (!takeCodePoint(text)) return false;
  }
  return true;
}

std::string toValidUtf8(std::string text) {
  if (isValidUtf8(text)) return text;

  std::string valid;
  for (std::string_view rest = text; !rest.empty();) {
    const auto code = takeCodePoint(rest);
    if (!code) rest.remove_prefix(1);
    appendUtf8(valid, code.value_or(kReplacement));
  }
  return valid;
}

std::string toUtf8(std::wstring_view wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    char32_t code = wide[at];
    if (isIn(kHighSurrogates, code) && at + 1 < wide.size() && isIn(kLowSurrogates, wide[at + 1])) {
      code = kFirstPaired +
             ((code & kSurrogateMask) << kSurrogateBits | (wide[++at] & kSurrogateMask));
    }
    appendUtf8(utf8, isScalarValue(code) ? code : kReplacement);
  }
  return utf8;
}

std::wstring toWide(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  while (!utf8.empty()) {
    const auto code = takeCodePoint(utf8);
    if (!code) throw std::range_error("bad conversion");
    if (*code < kFirstPaired) {
      wide += static_cast<wchar_t>(*code);
    } else {
      wide += static_cast<wchar_t>(kHighSurrogates | (*code - kFirstPaired) >> kSurrogateBits);
      wide += static_cast<wchar_t>(kLowSurrogates | (*code & kSurrogateMask));
    }
  }
  return wide;
}

}  // namespace velmora
