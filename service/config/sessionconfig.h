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

namespace velmora::service::config::session {

struct Network {
  /// How often the network is probed while it is down.
  std::chrono::milliseconds pollInterval = std::chrono::seconds(30);

  bool operator==(const Network&) const = default;
};

struct Log {
  std::string prefix = "velmora";
  LogLevel level = LogLevel::Info;

  bool operator==(const Log&) const = default;
};

struct Error {
  /// Never empty.
  std::vector<std::chrono::milliseconds> retryInterval{
      std::chrono::seconds(30), std::chrono::minutes(1), std::chrono::minutes(5),
      std::chrono::minutes(15)};

  /// The wait before retry number `attempt`, counted from 0. The last interval repeats.
  std::chrono::milliseconds retryIntervalFor(std::uint64_t attempt) const;

  bool operator==(const Error&) const = default;
};

/// The limits of the log folder. Sizes are in bytes.
struct FileRotation {
  std::uint64_t logFileRotationSize = 100ULL << 20;
  std::chrono::milliseconds logFileRetentionPeriod = std::chrono::days(90);
  std::uint64_t logFolderSize = 1ULL << 30;

  bool operator==(const FileRotation&) const = default;
};

/// The tracking-flag service.
struct Permission {
  ServiceMap endpoint;

  bool operator==(const Permission&) const = default;
};

/// The profile service, and whose events may be sent. Account types are held in lower case.
struct Identity {
  ServiceMap endpoint;
  std::vector<std::string> accountTypeAllowList{"type1", "type2", "type2e", "type3"};
  /// An account whose type is listed here must also have a mail domain that one pattern matches.
  std::map<std::string, std::vector<Pattern>> accountTypeDomainAllowList;

  bool operator==(const Identity&) const = default;
};

/// "feedback.legacy" in JSON. Kept with the record; the engine calls neither service.
struct LegacyFeedback {
  ServiceMap policy;
  ServiceMap localization;

  bool operator==(const LegacyFeedback&) const = default;
};

/// The configuration of the whole process. In JSON its members stand under "reserved".
struct Config {
  /// The built-in configuration.
  Config();

  /// Takes the values that `json` holds, and ignores unknown keys and values of the wrong type.
  /// The retry intervals and the two allow lists are replaced whole.
  ///
  /// A text that is malformed, or holds a malformed pattern, is logged and changes nothing.
  std::error_code overwriteWith(const std::string& json);

  bool operator==(const Config&) const = default;

  Network network;
  Log log;
  Error error;
  FileRotation filerotation;
  Permission permission;
  Identity identity;
  LegacyFeedback feedback;
  /// Its `ttl` is the period at which this record is fetched anew.
  Service config;
};

}  // namespace velmora::service::config::session
