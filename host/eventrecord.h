#pragma once

#include <pexavelmora.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::host {

/// To a host, null and an empty text say the same.
inline const char* orEmpty(const char* text) { return text ? text : ""; }

/// The next number of the one sequence of the process, which starts at 1.
std::uint32_t nextContextSequence();

/// Makes empty texts of those of the four names that are null.
void fillMissingNames(PVEventData& record);

/// Whether any of the four names has a text.
bool hasName(const PVEventData& record);

/// The record as a compact JSON object with its keys in ascending order, drawing a context
/// sequence number if it has none. Throws `std::range_error` if a text is not UTF-8.
std::string toEventJson(PVEventData record);

/// What `toEventJson` gave, indented, and with the custom columns unfolded if they are JSON.
std::string formatEventForLog(std::string_view eventJson);

}  // namespace velmora::host
