#include "ingest/event/eventvalidator.h"

#include <string>
#include <utility>

#include "core/json/utils.h"
#include "core/logging/log.h"
#include "core/types/errors.h"

namespace velmora {
namespace {

constexpr char kTag[] = "event.validator";

bool validateAttribute(JsonDocument& payload, const std::string& key,
                       const service::config::ingest::ValidationRule& rule) {
  if (auto value = payload.find(key)) {
    return rule.pattern.matches(jsonValueToString(std::move(*value)));
  }
  if (!rule.required) return true;
  if (rule.defaultValue.empty()) return false;
  payload.setString(key, rule.defaultValue);
  return true;
}

}  // namespace

JsonDocument EventValidator::validatePayload(JsonDocument& payload, int mode,
                                             std::string_view configOverride) const {
  auto overrides =
      JsonDocument::parse(configOverride.empty() ? "{}" : configOverride, kMaxEventDepth);
  if (!overrides) throw makeVelmoraError(ErrorCode::invalid_json);
  validate(payload, mode);
  return std::move(*overrides);
}

void EventValidator::validate(JsonDocument& payload, int mode) const {
  if (mode == kDoNotValidate) return;
  const auto config = provider_.getConfig();
  if (mode == kValidateIfConfigured && !config->validation.flag) return;

  for (const auto& [key, rule] : config->validation.rules) {
    if (validateAttribute(payload, key, rule)) continue;
    VELMORA_LOG(Warn, kTag) << "Invalid attribute: " << key;
    throw makeVelmoraError(ErrorCode::invalid_event_format);
  }
}

}  // namespace velmora
