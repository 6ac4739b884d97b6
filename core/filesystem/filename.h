#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The rules are those of Windows on every platform, so that a name means the same on each.

/// `text` with "_" for every character that cannot stand in a file name: separators, wildcards,
/// control characters and the like, and all beyond ASCII if the text is not UTF-8.
[[nodiscard]] std::string sanitizeFileName(std::string_view text);

/// Whether `folder / name` is an entry of `folder`, and not the folder itself or some other place.
bool isPlainFileName(std::string_view name);

}  // namespace velmora
