#pragma once

#include <pexavelmora.h>

#include <atomic>
#include <string>
#include <string_view>

#include "core/utils/mutex.h"
#include "ingest/session/velmora.h"

namespace velmora::host {

/// How the host wants its events handled. The public header explains each.
struct HostSettings {
  int batch = 1;
  int auth = 0;
  int validate = PVValidationAsConfigured;
  int hostLog = 0;
};

/// What the exports remember from one call to the next. Thread-safe.
class PVHostState {
 public:
  /// The state of the process. The first call fixes its settings for good.
  static PVHostState& instance(const HostSettings& settings = {});

  explicit PVHostState(const HostSettings& settings) : settings_(settings) {}

  const HostSettings& settings() const { return settings_; }

  /// Null before the first start. A stop leaves it, so that the engine can say that it is gone.
  IngestInstance* ingestInstance() const { return instance_; }
  void setIngestInstance(IngestInstance* instance) { instance_ = instance; }

  /// Empty until it is set. No text that this has given ever changes.
  const char* sessionGuid() const { return publishedGuid_; }

  /// A process has one session, so only the first call counts.
  void setSessionGuid(std::string_view guid);

  void setLogName(std::string name);

  std::string commonData() const;
  void setCommonData(std::string commonData);

  /// The first message names the file, after the session GUID and the log name of that moment.
  void writeToHostLog(std::string_view message) const;

 private:
  const HostSettings settings_;
  std::atomic<IngestInstance*> instance_ = nullptr;
  std::atomic<const char*> publishedGuid_ = "";

  mutable Mutex mutex_;  // Guards everything below.
  std::string commonData_;
  std::string sessionGuid_;
  std::string logName_;
};

}  // namespace velmora::host
