#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace velmora {

/// The keys of `velmora_setConfig`. Hosts see these numbers, so they never change.
enum class ConfigKey {
  NetworkPollInterval = 0,
  LogPrefix = 1,
  LogLevel = 2,
  RetryInterval = 3,
  LogFileRotationSize = 4,
  LogFileRetentionPeriod = 5,
  LogFolderSize = 6,
  PermissionStageUrn = 7,
  PermissionStageTtl = 8,
  PermissionProdUrn = 9,
  PermissionProdTtl = 10,
  IdentityStageUrn = 11,
  IdentityStageTtl = 12,
  IdentityProdUrn = 13,
  IdentityProdTtl = 14,
  Project = 15,
  ApiKey = 16,
  Environment = 17,
  SourceType = 18,
  SourceCategory = 19,
  Consent = 20,
  ValidationFlag = 21,
  ValidationRules = 22,
  StandardKeyPrefixes = 23,
  BatchSize = 24,
  BatchInterval = 25,
  PauseInterval = 26,
  EventFileRotationSize = 27,
  EventFileRetentionPeriod = 28,
  EventFolderSize = 29,
  InvalidEventFileRotationSize = 30,
  InvalidEventFileRetentionPeriod = 31,
  InvalidEventFolderSize = 32,
  HeartbeatInterval = 33,
  OrphanInstanceEnabled = 34,
  FlushOnStopEnabled = 35,
  AccountTypeAllowList = 36,
  MetaEventEnabled = 37,
  HeartbeatEnabled = 38,
  CpuSampleInterval = 39,
  CpuSampleCount = 40,
  MemorySampleInterval = 41,
  MemorySampleCount = 42,
  AccountTypeDomainAllowList = 43,
};

enum class ConfigScope {
  Session,  ///< One value for the whole process.
  Ingest,   ///< One value for each configuration GUID.
};

/// Where the value of a key goes.
struct ConfigTarget {
  std::string_view path;
  ConfigScope scope;
};

/// Indexed by `ConfigKey`.
inline constexpr ConfigTarget kConfigTargets[] = {
    {"reserved.network.pollInterval", ConfigScope::Session},
    {"reserved.log.prefix", ConfigScope::Session},
    {"reserved.log.level", ConfigScope::Session},
    {"reserved.error.retryInterval", ConfigScope::Session},
    {"reserved.filerotation.logFileRotationSize", ConfigScope::Session},
    {"reserved.filerotation.logFileRetentionPeriod", ConfigScope::Session},
    {"reserved.filerotation.logFolderSize", ConfigScope::Session},
    {"reserved.permission.endpoint.stage.urn", ConfigScope::Session},
    {"reserved.permission.endpoint.stage.ttl", ConfigScope::Session},
    {"reserved.permission.endpoint.prod.urn", ConfigScope::Session},
    {"reserved.permission.endpoint.prod.ttl", ConfigScope::Session},
    {"reserved.identity.endpoint.stage.urn", ConfigScope::Session},
    {"reserved.identity.endpoint.stage.ttl", ConfigScope::Session},
    {"reserved.identity.endpoint.prod.urn", ConfigScope::Session},
    {"reserved.identity.endpoint.prod.ttl", ConfigScope::Session},
    {"setup.ingest.project", ConfigScope::Ingest},
    {"setup.ingest.apiKey", ConfigScope::Ingest},
    {"setup.ingest.environment", ConfigScope::Ingest},
    {"setup.ingest.sourceType", ConfigScope::Ingest},
    {"setup.ingest.sourceCategory", ConfigScope::Ingest},
    {"setup.ingest.consent", ConfigScope::Ingest},
    {"reserved.validation.flag", ConfigScope::Ingest},
    {"reserved.validation.rules", ConfigScope::Ingest},
    {"reserved.event.standardKeyPrefixes", ConfigScope::Ingest},
    {"reserved.event.batchSize", ConfigScope::Ingest},
    {"reserved.event.batchInterval", ConfigScope::Ingest},
    {"reserved.event.pauseInterval", ConfigScope::Ingest},
    {"reserved.filerotation.eventFileRotationSize", ConfigScope::Ingest},
    {"reserved.filerotation.eventFileRetentionPeriod", ConfigScope::Ingest},
    {"reserved.filerotation.eventFolderSize", ConfigScope::Ingest},
    {"reserved.filerotation.invalidEventFileRotationSize", ConfigScope::Ingest},
    {"reserved.filerotation.invalidEventFileRetentionPeriod", ConfigScope::Ingest},
    {"reserved.filerotation.invalidEventFolderSize", ConfigScope::Ingest},
    {"reserved.heartbeat.interval", ConfigScope::Ingest},
    {"reserved.event.orphanInstanceEnabled", ConfigScope::Ingest},
    {"reserved.event.flushOnStopEnabled", ConfigScope::Ingest},
    {"reserved.identity.accountTypeAllowList", ConfigScope::Session},
    {"reserved.event.metaEventEnabled", ConfigScope::Ingest},
    {"reserved.heartbeat.enabled", ConfigScope::Ingest},
    {"reserved.profiler.cpuSampleInterval", ConfigScope::Ingest},
    {"reserved.profiler.cpuSampleCount", ConfigScope::Ingest},
    {"reserved.profiler.memorySampleInterval", ConfigScope::Ingest},
    {"reserved.profiler.memorySampleCount", ConfigScope::Ingest},
    {"reserved.identity.accountTypeDomainAllowList", ConfigScope::Session},
};

/// Null for a number that is no key.
constexpr const ConfigTarget* findConfigTarget(ConfigKey key) {
  const auto index = static_cast<std::size_t>(key);
  return index < std::size(kConfigTargets) ? &kConfigTargets[index] : nullptr;
}

}  // namespace velmora
