#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The compact form of a JSON value is the one that RapidJSON writes: no white space, and one
// spelling for each string and number. Compact texts can be compared and spliced as they are.

namespace velmora {

/// `text` without a leading UTF-8 byte order mark.
[[nodiscard]] std::string_view skipByteOrderMark(std::string_view text);

/// The outcome of reading a text in full.
struct CompactJson {
  /// The compact form; empty if the text is not JSON.
  std::string text;
  const char* error;
  std::size_t errorOffset;
};

/// Reads any JSON value. A byte order mark is skipped, and a NUL ends the text.
CompactJson compactJson(std::string_view text, int maxDepth);

/// The text of `compactJson`; nothing, with a warning, if there is none or if, given `objectOnly`,
/// it is not an object.
std::optional<std::string> compactOrWarn(std::string_view text, int maxDepth, bool objectOnly);

/// True only for a valid object in compact form, as nearly all events are. Many times faster than
/// `compactJson`, which has to judge whatever fails here: this gives up on rare escapes and on all
/// numbers but plain integers.
bool isPlainCompactObject(std::string_view text, int maxDepth);

/// Removes the value that `text` starts with and gives it. That value must be valid and compact.
std::string_view takeCompactValue(std::string_view& text);

/// Whether `text` differs from how it is written between quotation marks.
bool needsEscaping(std::string_view text);

/// The case of the digits in an escape such as \u001F.
enum class HexCase { Upper, Lower };

/// Appends `text` as a JSON string, which with `HexCase::Upper` is in compact form.
void appendJsonString(std::string& out, std::string_view text, HexCase hexCase = HexCase::Upper);

}  // namespace velmora
