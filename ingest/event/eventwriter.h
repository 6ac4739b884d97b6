#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora {

class JsonWriter;

namespace debug {
class CacheStatistics;
}
namespace profiler {
struct Samples;
}
namespace service::oka {
struct Profile;
}

/// Adds event attributes to the JSON object in a text. Not thread-safe.
///
///     EventWriter(text).setEventType("warn").setEventSubtype("size").write();
///
/// Attributes follow those that the text holds, even if one of them has the same key. A dotted key
/// is a single name, not a path.
class EventWriter {
 public:
  using Text = std::string_view;
  using Map = std::unordered_map<std::string, std::string>;

  /// `target` must outlive the writer. A text that is no JSON counts as `{}`.
  explicit EventWriter(std::string& target, int maxDecimalPlaces = 6, bool pretty = false);
  ~EventWriter();

  /// Replaces the target with the object as it now stands.
  void write();

  // An empty text adds nothing.

  EventWriter& setEnvironment(Text value) { return setString("environment", value); }
  EventWriter& setIngestType(Text value) { return setString("ingesttype", value); }
  EventWriter& setProject(Text value) { return setString("project", value); }
  EventWriter& setTime(Text value) { return setString("time", value); }
  EventWriter& setEventCategory(Text value) { return setString("event.category", value); }
  EventWriter& setEventConnection(Text value) { return setString("event.connection", value); }
  EventWriter& setEventCount(Text value) { return setString("event.count", value); }
  EventWriter& setEventDeviceGuid(Text value) { return setString("event.device_guid", value); }
  EventWriter& setEventDtsEnd(Text value) { return setString("event.dts_end", value); }
  EventWriter& setEventErrorCode(Text value) { return setString("event.error_code", value); }
  EventWriter& setEventErrorDesc(Text value) { return setString("event.error_desc", value); }
  EventWriter& setEventErrorType(Text value) { return setString("event.error_type", value); }
  EventWriter& setEventGuid(Text value) { return setString("event.guid", value); }
  EventWriter& setEventLanguage(Text value) { return setString("event.language", value); }
  EventWriter& setEventOffline(Text value) { return setString("event.offline", value); }
  EventWriter& setEventSessionGuid(Text value) { return setString("event.session_guid", value); }
  EventWriter& setEventSubcategory(Text value) { return setString("event.subcategory", value); }
  EventWriter& setEventSubtype(Text value) { return setString("event.subtype", value); }
  EventWriter& setEventType(Text value) { return setString("event.type", value); }
  EventWriter& setEventValue(Text value) { return setString("event.value", value); }
  EventWriter& setEventWorkflow(Text value) { return setString("event.workflow", value); }
  EventWriter& setSourceDevice(Text value) { return setString("source.device", value); }
  EventWriter& setSourceOsVersion(Text value) { return setString("source.os_version", value); }
  EventWriter& setSourcePlatform(Text value) { return setString("source.platform", value); }

  // An empty map adds nothing; an empty value in a map is kept.

  EventWriter& setEntityConfig(const Map& map) { return setObject("entity.config", map); }
  EventWriter& setEntityDatasdk(const Map& map) { return setObject("entity.datasdk", map); }
  EventWriter& setEntityDevice(const Map& map) { return setObject("entity.device", map); }
  EventWriter& setEntityEnv(const Map& map) { return setObject("entity.env", map); }
  EventWriter& setEntityKvr(const Map& map) { return setObject("entity.kvr", map); }
  EventWriter& setEntitySource(const Map& map) { return setObject("entity.source", map); }
  EventWriter& setObject(Text key, const Map& map);

  /// "entity.oka", and beside it the user's GUID and service. Empty texts are kept. Of the
  /// languages and of the service accounts only the first counts.
  EventWriter& setEntityOka(const service::oka::Profile& profile);

  EventWriter& setEntityDebug(const debug::CacheStatistics& statistics);
  EventWriter& setEntityPerf(const profiler::Samples& samples);

 private:
  EventWriter& setString(Text key, Text value);

  std::unique_ptr<JsonWriter> writer_;
};

}  // namespace velmora
