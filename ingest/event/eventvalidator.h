#pragma once

#include <string_view>

#include "core/json/document.h"
#include "service/config/ingestconfigprovider.h"

namespace velmora {

/// The validation modes with a meaning of their own. Any other number means "validate".
constexpr int kDoNotValidate = 0;
constexpr int kValidateIfConfigured = -1;

/// The nesting that an event may have. It has to stay readable inside its payload's object, and
/// inside the object and the array of a batch.
constexpr int kMaxEventDepth = kMaxJsonDepth - 3;

/// Holds events to the validation rules of the current ingest configuration. Thread-safe.
class EventValidator {
 public:
  /// `provider` must outlive the validator.
  explicit EventValidator(const IngestConfigProvider& provider) : provider_(provider) {}

  /// Runs `validate` and gives the parsed `configOverride`, of which an empty text is an empty
  /// object. Throws `ErrorCode::invalid_json`, before any rule runs, if it is not an object.
  JsonDocument validatePayload(JsonDocument& payload, int mode,
                               std::string_view configOverride) const;

  /// Appends the defaults of the required attributes that are missing. At the first rule that does
  /// not hold it warns and throws `ErrorCode::invalid_event_format`.
  void validate(JsonDocument& payload, int mode) const;

 private:
  const IngestConfigProvider& provider_;
};

}  // namespace velmora
