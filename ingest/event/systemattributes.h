#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ingest/event/eventwriter.h"

// What events tell of the machine. A value that the machine cannot supply is left out.

namespace velmora {

// These three ask the system many questions: once for an ingest instance is enough.

/// A JSON object with the engine's version, the device GUID and the "source." attributes.
std::string buildSourceSystemAttributes();

/// For "entity.device".
EventWriter::Map buildDeviceMap();

/// For "entity.source".
EventWriter::Map buildSourceMap();

/// The circumstances of one event.
struct EventEnvironment {
  /// In local time; empty if that cannot be told.
  std::string timestamp;
  std::optional<std::string> connectionType;
  std::optional<std::string> language;
  bool offline = false;
};

/// As it is now.
EventEnvironment readEventEnvironment();

/// A few attributes in order, without an allocation. Owns neither names nor values.
class AttributeList {
 public:
  struct Attribute {
    std::string_view name;
    std::string_view value;
  };

  void add(std::string_view name, std::string_view value) { items_.at(size_++) = {name, value}; }

  const Attribute* begin() const { return items_.data(); }
  const Attribute* end() const { return items_.data() + size_; }

 private:
  std::array<Attribute, 4> items_;
  std::size_t size_ = 0;
};

// The values of these two point into `environment`.

/// The members of "entity.env". Never empty.
AttributeList buildEnvironmentMap(const EventEnvironment& environment);

/// "event.connection", "event.language" and "event.offline".
AttributeList buildEventSystemAttributes(const EventEnvironment& environment);

}  // namespace velmora
