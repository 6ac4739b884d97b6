#pragma once

#include <string_view>

namespace velmora {

// The C interface hands these over as unchecked `int` values, so a variable may hold a number
// that has no enumerator.

enum class Consent { Default = 0, True = 1, False = 2 };

enum class Environment { Prod = 0, Stage = 1 };

/// Ordered: a logger writes the messages of its own level and of every lower one.
enum class LogLevel { Off = 0, Always = 1, Error = 2, Warn = 3, Info = 4, Debug = 5, Trace = 6 };

enum class SourceCategory { Desktop = 0, Mobile = 1, Web = 2, Service = 3, Unknown = 4 };

enum class SourceType { Host = 0, Component = 1 };

// The parsers ignore case and trim nothing. A text that names no value logs a warning and gives
// the fallback noted beside the function.

Consent consentFromString(std::string_view text);                ///< Else `Default`.
Environment environmentFromString(std::string_view text);        ///< Else `Stage`.
LogLevel logLevelFromString(std::string_view text);              ///< Else `Error`.
SourceCategory sourceCategoryFromString(std::string_view text);  ///< Else `Unknown`.
SourceType sourceTypeFromString(std::string_view text);          ///< Else `Component`.

std::string_view environmentToString(Environment environment);
std::string_view logLevelToString(LogLevel level);
std::string_view sourceCategoryToString(SourceCategory category);

}  // namespace velmora
