#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "core/types/core_types.h"
#include "service/config/pattern.h"
#include "service/config/service.h"

namespace velmora::service::config::ingest {

/// Who sends the events, and where to.
struct IngestSetup {
  std::string project = "unknown-project-key";
  std::string apiKey = "missing-cli-tag";
  Environment environment = Environment::Stage;
  SourceType sourceType = SourceType::Component;
  SourceCategory sourceCategory = SourceCategory::Unknown;
  Consent consent = Consent::Default;

  bool operator==(const IngestSetup&) const = default;
};

/// What is asked of one attribute of an event.
struct ValidationRule {
  bool required = false;
  Pattern pattern;
  /// Stands in for a required attribute that is missing, unless it is empty.
  std::string defaultValue;

  bool operator==(const ValidationRule&) const = default;
};

struct Validation {
  bool flag = true;
  /// By attribute key.
  std::map<std::string, ValidationRule> rules;

  bool operator==(const Validation&) const = default;
};

struct Security {
  bool encryptionEnabled = true;
  std::string encryptionPassphrase;

  bool operator==(const Security&) const = default;
};

struct Event {
  std::vector<std::string> standardKeyPrefixes{"context.", "env.",  "event.", "exp.",
                                               "source.",  "user.", "entity."};
  /// Never 0.
  std::uint64_t batchSize = 50;
  std::chrono::milliseconds batchInterval = std::chrono::seconds(30);
  /// How long the lines rest after a server error.
  std::chrono::milliseconds pauseInterval = std::chrono::minutes(5);
  bool orphanInstanceEnabled = true;
  bool flushOnStopEnabled = false;
  bool metaEventEnabled = true;

  bool operator==(const Event&) const = default;
};

/// The limits of each event store. Sizes are in bytes; a rotation size is never 0.
struct FileRotation {
  std::uint64_t eventFileRotationSize = 10ULL << 20;
  std::uint64_t invalidEventFileRotationSize = 10ULL << 20;
  std::chrono::milliseconds eventFileRetentionPeriod = std::chrono::days(365);
  std::chrono::milliseconds invalidEventFileRetentionPeriod = std::chrono::days(365);
  std::uint64_t eventFolderSize = 10ULL << 30;
  std::uint64_t invalidEventFolderSize = 10ULL << 30;

  bool operator==(const FileRotation&) const = default;
};

struct Heartbeat {
  bool enabled = true;
  std::string urn;
  std::chrono::milliseconds interval = std::chrono::hours(12);

  bool operator==(const Heartbeat&) const = default;
};

struct Profiler {
  std::chrono::milliseconds cpuSampleInterval = std::chrono::hours(1);
  std::uint64_t cpuSampleCount = 12;
  std::chrono::milliseconds memorySampleInterval = std::chrono::hours(1);
  std::uint64_t memorySampleCount = 12;

  bool operator==(const Profiler&) const = default;
};

/// The configuration of one ingest instance. In JSON `setup` is "setup.ingest", and every other
/// member stands under "reserved".
struct Config {
  /// The built-in configuration.
  Config();

  /// Takes the values that `json` holds, and ignores unknown keys and values of the wrong type.
  /// Key prefixes and rules only ever accumulate: the first rule of an attribute stands.
  ///
  /// A text that is malformed, or holds a malformed pattern, is logged and changes nothing.
  std::error_code overwriteWith(const std::string& json);

  bool operator==(const Config&) const = default;

  IngestSetup setup;
  Validation validation;
  Security security;
  Event event;
  FileRotation filerotation;
  Heartbeat heartbeat;
  Profiler profiler;
  /// Its `ttl` is the period at which this record is fetched anew.
  Service config;
};

}  // namespace velmora::service::config::ingest
