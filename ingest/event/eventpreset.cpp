#include "ingest/event/eventpreset.h"

#include <mutex>
#include <utility>

#include "core/json/document.h"
#include "core/json/utils.h"
#include "core/logging/log.h"
#include "core/types/errors.h"
#include "core/utils/guid.h"
#include "core/utils/unicode.h"
#include "ingest/event/eventwriter.h"
#include "ingest/event/systemattributes.h"

namespace velmora {
namespace {

constexpr char kTag[] = "event.preset";

constexpr char kIngestType[] = "velmora";

void setAll(JsonDocument& object, const AttributeList& attributes) {
  for (const auto& [name, value] : attributes) object.setString(name, value);
}

/// Adds what the engine has to say of this one event.
void stamp(JsonDocument& data, const EventEnvironment& environment) {
  if (!environment.timestamp.empty()) data.setString("event.dts_end", environment.timestamp);
  data.setString("event.guid", generateGuid());

  JsonDocument entity;
  setAll(entity, buildEnvironmentMap(environment));
  data.mergeObject("entity.env", std::move(entity));

  setAll(data, buildEventSystemAttributes(environment));
}

}  // namespace

/// A JSON object that is parsed once and then shared, unchanged, by any number of events.
class EventPreset::Attributes {
 public:
  explicit Attributes(std::string json)
      : json_(std::move(json)), document_(JsonDocument::parse(json_).value()) {}

  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  const JsonDocument& document() const { return document_; }

 private:
  const std::string json_;
  const JsonDocument document_;
};

EventPreset::EventPreset(const IngestConfigProvider& provider) : validator_(provider) {
  const auto config = provider.getConfig();
  initIngestAttributes(config->setup);
  initSourceAttributes(config->setup);
  rebuildPreset();
  rebuildUserEntities();
}

std::string EventPreset::getEventPayload(std::string_view data, int validate,
                                         std::string_view configOverride) const {
  VELMORA_LOG(Trace, kTag) << "In getEventPayload: data=" << data
                           << " config override=" << configOverride;
  const auto event = JsonDocument::parse(data, kMaxEventDepth);
  if (!event) throw makeVelmoraError(ErrorCode::invalid_json);

  const auto preset = snapshot(mergedPreset_);
  const EventEnvironment environment = readEventEnvironment();

  JsonDocument attributes;
  attributes.merge(preset->document());
  stamp(attributes, environment);
  attributes.merge(*event);
  const JsonDocument overrides = validator_.validatePayload(attributes, validate, configOverride);

  JsonDocument payload;
  payload.merge(ingestAttributes_->document());
  if (!environment.timestamp.empty()) payload.setString("time", environment.timestamp);
  payload.merge(overrides);
  payload.mergeObject("data", std::move(attributes));

  std::string text = toValidUtf8(payload.toString());
  VELMORA_LOG(Trace, kTag) << "In getEventPayload: event=" << text;
  return text;
}

std::string EventPreset::addUserEntities(std::string event, bool addUser) const {
  if (addUser) mergeJSON(event, *snapshot(userEntities_));
  return event;
}

void EventPreset::setSessionGuid(const std::string& guid) {
  const std::lock_guard lock(mutex_);
  EventWriter(sourceAttributes_).setEventSessionGuid(guid).write();
  rebuildPreset();
}

void EventPreset::setOkaProfile(const service::oka::Profile& profile) {
  std::string json;
  EventWriter(json).setEntityOka(profile).write();
  setUserEntity(okaEntity_, std::move(json));
}

void EventPreset::clearOkaProfile() { setUserEntity(okaEntity_, "{}"); }

void EventPreset::setKvrProfile(const StringMap& profile) {
  std::string json;
  EventWriter(json).setEntityKvr(profile).write();
  setUserEntity(kvrEntity_, std::move(json));
}

void EventPreset::addCommonAttribute(const std::string& key, const std::string& value) {
  const std::lock_guard lock(mutex_);
  commonAttributes_.insert_or_assign(key, value);
  rebuildPreset();
}

void EventPreset::addCommonAttributes(const StringMap& attributes) {
  const std::lock_guard lock(mutex_);
  commonAttributes_.insert(attributes.begin(), attributes.end());
  rebuildPreset();
}

void EventPreset::removeCommonAttribute(const std::string& key) {
  const std::lock_guard lock(mutex_);
  commonAttributes_.erase(key);
  rebuildPreset();
}

void EventPreset::initIngestAttributes(const service::config::ingest::IngestSetup& setup) {
  std::string json;
  EventWriter(json)
      .setProject(setup.project)
      .setEnvironment(environmentToString(setup.environment))
      .setIngestType(kIngestType)
      .write();
  ingestAttributes_ = std::make_shared<const Attributes>(std::move(json));
}

void EventPreset::initSourceAttributes(const service::config::ingest::IngestSetup& setup) {
  sourceAttributes_ = buildSourceSystemAttributes();
  EventWriter(sourceAttributes_)
      .setEventCategory(sourceCategoryToString(setup.sourceCategory))
      .write();
  EventWriter(deviceAndSourceEntities_)
      .setEntityDevice(buildDeviceMap())
      .setEntitySource(buildSourceMap())
      .write();
}

void EventPreset::rebuildPreset() {
  // Merging into an empty object folds a session GUID that has been set twice.
  std::string json = "{}";
  mergeJSON(json, sourceAttributes_);
  mergeJSON(json, deviceAndSourceEntities_);
  mergeJSON(json, stringMapToJson(commonAttributes_));
  mergedPreset_ = std::make_shared<const Attributes>(std::move(json));
}

void EventPreset::rebuildUserEntities() {
  std::string json = okaEntity_;
  mergeJSON(json, kvrEntity_);
  userEntities_ = std::make_shared<const std::string>(toValidUtf8(R"({"data":)" + json + "}"));
}

void EventPreset::setUserEntity(std::string& entity, std::string json) {
  const std::lock_guard lock(mutex_);
  entity = std::move(json);
  rebuildUserEntities();
}

}  // namespace velmora
