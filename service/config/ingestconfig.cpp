#include "service/config/ingestconfig.h"

#include <utility>

#include "service/config/configparsing.h"
#include "service/deployment.h"
#include "service/fieldparser.h"

namespace velmora::service::config::ingest {
namespace {

constexpr char kTag[] = "config";

Fields fieldsOf(IngestSetup& setup) {
  return {{"project", &setup.project},
          {"apiKey", &setup.apiKey},
          {"environment", converted(setup.environment, environmentFromString)},
          {"sourceType", converted(setup.sourceType, sourceTypeFromString)},
          {"sourceCategory", converted(setup.sourceCategory, sourceCategoryFromString)},
          {"consent", converted(setup.consent, consentFromString)}};
}

Fields fieldsOf(ValidationRule& rule) {
  return {
      {"required", &rule.required},
      {"pattern", StringReader{[&rule](const std::string& text) { rule.pattern = Pattern(text); }}},
      {"default", &rule.defaultValue}};
}

Fields fieldsOf(Validation& validation) {
  // A rule that comes too late is read all the same, so that a malformed one is reported.
  const ObjectReader addRule{
      [&validation, unused = ValidationRule()](const std::string& key) mutable {
        const auto [entry, isNew] = validation.rules.try_emplace(key);
        return fieldsOf(isNew ? entry->second : unused);
      }};
  return {{"flag", &validation.flag}, {"rules", object({{kAnyKey, addRule}})}};
}

Fields fieldsOf(Security& security) {
  return {{"encryptionEnabled", &security.encryptionEnabled},
          {"encryptionPassphrase", &security.encryptionPassphrase}};
}

Fields fieldsOf(Event& event) {
  return {{"standardKeyPrefixes", array(appendTo(event.standardKeyPrefixes))},
          {"batchSize", &event.batchSize},
          {"batchInterval", &event.batchInterval},
          {"pauseInterval", &event.pauseInterval},
          {"orphanInstanceEnabled", &event.orphanInstanceEnabled},
          {"flushOnStopEnabled", &event.flushOnStopEnabled},
          {"metaEventEnabled", &event.metaEventEnabled}};
}

Fields fieldsOf(FileRotation& limits) {
  return {{"eventFileRotationSize", &limits.eventFileRotationSize},
          {"invalidEventFileRotationSize", &limits.invalidEventFileRotationSize},
          {"eventFileRetentionPeriod", &limits.eventFileRetentionPeriod},
          {"invalidEventFileRetentionPeriod", &limits.invalidEventFileRetentionPeriod},
          {"eventFolderSize", &limits.eventFolderSize},
          {"invalidEventFolderSize", &limits.invalidEventFolderSize}};
}

Fields fieldsOf(Heartbeat& heartbeat) {
  return {
      {"enabled", &heartbeat.enabled}, {"urn", &heartbeat.urn}, {"interval", &heartbeat.interval}};
}

Fields fieldsOf(Profiler& profiler) {
  return {{"cpuSampleInterval", &profiler.cpuSampleInterval},
          {"cpuSampleCount", &profiler.cpuSampleCount},
          {"memorySampleInterval", &profiler.memorySampleInterval},
          {"memorySampleCount", &profiler.memorySampleCount}};
}

Fields fieldsOf(Config& config) {
  return {{"setup", object({{"ingest", object(fieldsOf(config.setup))}})},
          {"reserved", object({{"validation", object(fieldsOf(config.validation))},
                               {"security", object(fieldsOf(config.security))},
                               {"event", object(fieldsOf(config.event))},
                               {"filerotation", object(fieldsOf(config.filerotation))},
                               {"heartbeat", object(fieldsOf(config.heartbeat))},
                               {"profiler", object(fieldsOf(config.profiler))},
                               {"config", object(fieldsOf(config.config))}})}};
}

/// Replaces the values that no pipeline or store could work with.
void settle(Config& config) {
  if (config.event.batchSize == 0) config.event.batchSize = 1;
  for (const auto size :
       {&FileRotation::eventFileRotationSize, &FileRotation::invalidEventFileRotationSize}) {
    if (config.filerotation.*size == 0) config.filerotation.*size = FileRotation().*size;
  }
}

}  // namespace

Config::Config() {
  validation.rules = {
      {"event.workflow", {true, Pattern(), "Unknown"}},
      {"event.category", {true, Pattern("^(DESKTOP|WEB|MOBILE|SERVICE|UNKNOWN)$"), "UNKNOWN"}},
      {"event.subcategory", {true, Pattern(R"(^(?:[A-Z][^\s]*\s*)+$)"), "Unknown"}},
      {"event.type", {true, Pattern("^[a-z]+$"), "unknown"}},
      {"event.subtype", {true, Pattern("^[a-z0-9-]+$"), "unknown"}},
  };
  security.encryptionPassphrase = deployment::kPassphrase;
}

std::error_code Config::overwriteWith(const std::string& json) {
  Config changed = *this;
  if (const auto failure = parseConfig(json, fieldsOf(changed), kTag)) return failure;
  settle(changed);
  *this = std::move(changed);
  return {};
}

}  // namespace velmora::service::config::ingest
