#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// Operations on whole JSON texts. Those that read one skip a byte order mark, take a NUL for its
// end, and count nesting beyond `kMaxJsonDepth` as invalid.

namespace velmora {

/// Whether `text` is a JSON object; warns if not.
bool validJSON(std::string_view text);

/// Like `validJSON`, but an array or a scalar passes too.
bool validJSONValue(std::string_view text);

/// `validJSONValue` without the warning, for a text that may be a secret.
bool isJSONValue(std::string_view text);

/// Merges the object `extra` into the object `data` as `JsonDocument::merge` does, leaving `data`
/// compact. Invalid `data` counts as an empty object, and invalid `extra` is skipped; both warn.
void mergeJSON(std::string& data, std::string_view extra);

/// The members of an object that are strings; of a repeated name, the first.
/// Throws `ErrorCode::invalid_json` unless `text` is a JSON object.
std::unordered_map<std::string, std::string> parseStringMap(std::string_view text);

std::string stringMapToJson(const std::unordered_map<std::string, std::string>& map);

/// `text` as a JSON string: escaped, and in quotation marks.
std::string stringToJson(std::string_view text);

/// The characters of a JSON string up to its first NUL; any other value as it is.
/// `compactValue` must be valid, as what `JsonDocument::find` gives is.
std::string jsonValueToString(std::string compactValue);

}  // namespace velmora
