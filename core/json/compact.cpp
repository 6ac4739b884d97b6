#include "core/json/compact.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/json/output.h"
#include "core/json/reader.h"
#include "core/logging/log.h"

namespace velmora {
namespace {

constexpr char kTag[] = "json";

/// The characters that have a short escape, and the letters that stand for them.
constexpr std::string_view kShortEscaped = "\"\\\b\f\n\r\t";
constexpr std::string_view kShortEscapes = "\"\\bfnrt";

constexpr bool isSpecial(char c) {
  return c == '"' || c == '\\' || static_cast<unsigned char>(c) < ' ';
}

/// The first character that cannot stand in a string as it is, or `end`. Events consist of little
/// but strings, so this tests a word at a time.
const char* findSpecial(const char* at, const char* end) {
  static_assert(std::endian::native == std::endian::little);
  using Word = std::uintptr_t;
  constexpr Word kEachByte = ~Word{0} / 0xFF;

  for (Word word; static_cast<std::size_t>(end - at) >= sizeof word; at += sizeof word) {
    std::memcpy(&word, at, sizeof word);
    // A byte borrows from its top bit if it is less than what is taken from it. That may also mark
    // later bytes, but never an earlier one.
    const Word borrows = (word - kEachByte * ' ') | ((word ^ kEachByte * '"') - kEachByte) |
                         ((word ^ kEachByte * '\\') - kEachByte);
    if (const Word found = borrows & ~word & kEachByte * 0x80) {
      return at + std::countr_zero(found) / 8;
    }
  }
  return std::find_if(at, end, isSpecial);
}

/// Recognises the plain subset of compact JSON. Each step is false where the text leaves it.
class PlainScanner {
 public:
  explicit PlainScanner(std::string_view text) : at_(text.data()), end_(at_ + text.size()) {}

  bool atEnd() const { return at_ == end_; }

  bool value(int levelsLeft) {
    if (skip('"')) return restOfString();
    if (skip('{')) return levelsLeft > 0 && restOfObject(levelsLeft - 1);
    if (skip('[')) return levelsLeft > 0 && restOfArray(levelsLeft - 1);
    return skip("true") || skip("false") || skip("null") || skip('0') || nonZeroInteger();
  }

 private:
  bool skip(char c) {
    if (atEnd() || *at_ != c) return false;
    ++at_;
    return true;
  }

  bool skip(std::string_view word) {
    if (!std::string_view(at_, end_).starts_with(word)) return false;
    at_ += word.size();
    return true;
  }

  bool restOfString() {
    for (;;) {
      at_ = findSpecial(at_, end_);
      if (skip('"')) return true;
      if (!skip('\\') || atEnd() || kShortEscapes.find(*at_++) == std::string_view::npos) {
        return false;
      }
    }
  }

  bool restOfObject(int levelsLeft) {
    if (skip('}')) return true;
    do {
      if (!(skip('"') && restOfString() && skip(':') && value(levelsLeft))) return false;
    } while (skip(','));
    return skip('}');
  }

  bool restOfArray(int levelsLeft) {
    if (skip(']')) return true;
    do {
      if (!value(levelsLeft)) return false;
    } while (skip(','));
    return skip(']');
  }

  bool nonZeroInteger() {
    constexpr std::ptrdiff_t kDigitsThatAlwaysFit = 18;

    skip('-');
    const char* first = at_;
    at_ = std::find_if(at_, end_, [](char c) { return c < '0' || c > '9'; });
    return at_ != first && *first != '0' && at_ - first <= kDigitsThatAlwaysFit;
  }

  const char* at_;
  const char* end_;
};

/// Just behind the valid string whose opening quotation mark is at `at`.
const char* skipString(const char* at, const char* end) {
  at = findSpecial(at + 1, end);
  while (*at == '\\') at = findSpecial(at + 2, end);
  return at + 1;
}

}  // namespace

std::string_view skipByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.substr(text.starts_with(kMark) ? kMark.size() : 0);
}

CompactJson compactJson(std::string_view text, int maxDepth) {
  const std::string_view json = skipByteOrderMark(text);
  rapidjson::MemoryStream input(json.data(), json.size());
  detail::StringOutput output;
  output.text.reserve(json.size());
  detail::CompactWriter writer(output);

  const auto result = detail::readJson(input, writer, maxDepth);
  const char* error = rapidjson::GetParseError_En(result.Code());
  if (result.IsError()) return {{}, error, text.size() - json.size() + result.Offset()};
  return {std::move(output.text), error, 0};
}

std::optional<std::string> compactOrWarn(std::string_view text, int maxDepth, bool objectOnly) {
  CompactJson json = compactJson(text, maxDepth);
  if (objectOnly ? json.text.starts_with('{') : !json.text.empty()) return std::move(json.text);
  VELMORA_LOG(Warn, kTag) << "invalid json=" << text << " parse err='" << json.error << "' at "
                          << json.errorOffset;
  return std::nullopt;
}

bool isPlainCompactObject(std::string_view text, int maxDepth) {
  PlainScanner scanner(text);
  return text.starts_with('{') && scanner.value(maxDepth) && scanner.atEnd();
}

std::string_view takeCompactValue(std::string_view& text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  if (*at == '"') {
    at = skipString(at, end);
  } else if (*at == '{' || *at == '[') {
    int depth = 0;
    do {
      if (*at == '{' || *at == '[') ++depth;
      if (*at == '}' || *at == ']') --depth;
      at = *at == '"' ? skipString(at, end) : at + 1;
    } while (depth > 0);
  } else {
    at = std::find_if(at, end, [](char c) { return c == ',' || c == '}' || c == ']'; });
  }
  const std::string_view value(text.data(), at);
  text.remove_prefix(value.size());
  return value;
}

bool needsEscaping(std::string_view text) {
  const char* const end = text.data() + text.size();
  return findSpecial(text.data(), end) != end;
}

void appendJsonString(std::string& out, std::string_view text, HexCase hexCase) {
  const char* const digits = hexCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";

  out += '"';
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at != end;) {
    const char* special = findSpecial(at, end);
    out += std::string_view(at, special);
    if (special == end) break;
    if (const auto index = kShortEscaped.find(*special); index != std::string_view::npos) {
      out += {'\\', kShortEscapes[index]};
    } else {
      out += {'\\', 'u', '0', '0', digits[*special >> 4], digits[*special & 0x0F]};
    }
    at = special + 1;
  }
  out += '"';
}

}  // namespace velmora
