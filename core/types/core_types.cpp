#include "core/types/core_types.h"

#include <optional>

#include "core/logging/log.h"
#include "core/types/names.h"
#include "core/utils/stringhelper.h"

namespace velmora {
namespace {

constexpr char kTag[] = "types";

constexpr std::string_view kConsents[] = {"default", "true", "false"};
constexpr std::string_view kEnvironments[] = {"prod", "stage"};
constexpr std::string_view kLogLevels[] = {"off",  "always", "error", "warn",
                                           "info", "debug",  "trace"};
constexpr std::string_view kSourceCategories[] = {"DESKTOP", "MOBILE", "WEB", "SERVICE"};
constexpr std::string_view kSourceTypes[] = {"host", "component"};

constexpr std::string_view kUnknownCategory = "UNKNOWN";

template <typename Enum>
Enum parse(std::string_view text, NameTable names, Enum fallback, std::string_view kind,
           const SourceSite& site) {
  for (std::size_t value = 0; value < names.size(); ++value) {
    if (equalsIgnoreCase(text, names[value])) return static_cast<Enum>(value);
  }
  VELMORA_LOG_AT(LogLevel::Warn, kTag, site)
      << "unknown " << kind << ": " << text << " defaulting to "
      << nameOf(fallback, names).value_or(kUnknownCategory);
  return fallback;
}

}  // namespace

Consent consentFromString(std::string_view text) {
  return parse(text, kConsents, Consent::Default, "consent", VELMORA_HERE);
}

Environment environmentFromString(std::string_view text) {
  return parse(text, kEnvironments, Environment::Stage, "environment", VELMORA_HERE);
}

LogLevel logLevelFromString(std::string_view text) {
  return parse(text, kLogLevels, LogLevel::Error, "loglevel", VELMORA_HERE);
}

SourceCategory sourceCategoryFromString(std::string_view text) {
  return parse(text, kSourceCategories, SourceCategory::Unknown, "source category", VELMORA_HERE);
}

SourceType sourceTypeFromString(std::string_view text) {
  return parse(text, kSourceTypes, SourceType::Component, "source type", VELMORA_HERE);
}

std::string_view environmentToString(Environment environment) {
  return nameOf(environment, kEnvironments).value_or("unknown");
}

std::string_view logLevelToString(LogLevel level) {
  return nameOf(level, kLogLevels).value_or("unknown");
}

std::string_view sourceCategoryToString(SourceCategory category) {
  return nameOf(category, kSourceCategories).value_or(kUnknownCategory);
}

}  // namespace velmora
