#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/logging/logger.h"
#include "core/network/networkmonitor.h"
#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"
#include "ingest/main/ingestcontext.h"
#include "ingest/main/ingestinstance.h"
#include "ingest/session/identitymanager.h"
#include "ingest/session/instancetable.h"
#include "ingest/session/onlinemode.h"
#include "service/config/sessionconfigprovider.h"

namespace velmora {

/// Runs on the session's engine. The handle is no longer valid.
using IngestStopCallback = void (*)(IngestInstance* instance, int code, void* userData);

/// All that exists once per process: the instances and their configurations, the user, the state
/// of the network and the logger. Thread-safe.
///
/// Whoever learns of a change only schedules a task. The tasks pass the changes on to the
/// instances, one at a time and in order.
class Session final : public IngestContext {
 public:
  /// Builds the session on first use. It is never destroyed, but ends when the process exits;
  /// from then on this throws `ErrorCode::precondition_failed`.
  static Session& instance();

  /// Null before the session is built and after it has ended.
  static Session* existing();

  /// Sets a value of the session's configuration, without building a session. One that exists
  /// takes it over in the background. Throws `ErrorCode::invalid_argument` if it is malformed.
  static void setSessionConfig(std::string_view path, std::string_view value);

  /// Only for `instance`.
  Session();

  /// Stops the background work and every instance. The user and all settings are kept.
  void shutdown();

  /// Gives the running instance of `configGuid`, or starts one. Resumes the background work after
  /// a `shutdown`.
  IngestInstance* startIngest(const std::string& configGuid, std::string_view commonData,
                              IngestErrorCallback errorCallback);

  /// Without a callback it blocks, and throws `ErrorCode::ingest_instance_not_found` for an unknown
  /// handle. With one it returns at once; a `shutdown` that comes first drops the callback.
  void stopIngest(IngestInstance* handle, IngestStopCallback callback, void* userData);

  /// Throws `ErrorCode::ingest_instance_not_found`, or what the instance throws.
  void submitEvent(const IngestInstance* handle, std::string_view json, bool batch, bool auth,
                   int validate);

  void online();
  /// Waits for the sends in progress.
  void offline();

  void setAccessToken(std::string accessToken);
  /// Throws `ErrorCode::invalid_json` unless `json` is an object.
  void setKvrProfile(std::string_view json);

  // A running instance sees these only at its next refresh.

  void setIngestConfig(const std::string& configGuid, service::config::ingest::IngestSetup setup);
  /// Throws `ErrorCode::invalid_argument` if the value is malformed.
  void setConfig(const std::string& configGuid, std::string_view path, std::string_view value);

  const SessionConfigProvider& getConfigProvider() const override { return configProvider_; }
  std::shared_ptr<transfer::TransferEngine> getTransferEngine() override;
  service::config::ingest::Config getIngestConfig(const std::string& configGuid) const override;
  std::string getSessionGuid() const override { return sessionGuid_; }
  StringMap getKvrProfile() const override;
  std::shared_ptr<const service::oka::Profile> getOkaProfile() const override;
  StringMap getHostCommonAttributes() const override;
  void setHostCommonAttributes(StringMap attributes) override;
  PipelineState getOnlineModeState() const override;
  PipelineState getNetworkState() const override;
  PipelineState getAuthState(Consent consent, Environment environment) override;

 private:
  /// Requires `lifecycleMutex_`.
  void resume();
  void end();
  int stopInstance(const IngestInstance* handle);
  PipelineState getUserState(Consent consent, Environment environment);

  void refreshConfig();
  void updateInstances();
  void reportError(ErrorCode code);

  static SessionConfigProvider::Config onFetchConfig();
  void onConfigChanged();
  void onNetworkStateChange(NetworkState state);
  void onTransferError();
  void onIdentityReady();
  void onProfile();
  void onMetaEvent(MetaEvent event);
  void onLogDiskWarning(const std::string& reason, std::uint64_t count, std::uint64_t folderSize);

  const std::string sessionGuid_;

  /// Keeps a start and a shutdown apart. Taken before any other, and by no task.
  Mutex lifecycleMutex_;
  bool shutDown_ = false;  // Guarded by lifecycleMutex_.

  /// Held from a change of the KVR profile until every instance has it, so that the latest stays.
  /// Taken before the table's lock.
  Mutex kvrUpdateMutex_;

  mutable Mutex mutex_;  ///< Guards the four members below. Taken after the table's lock.
  StringMap hostCommonAttributes_;
  StringMap kvrProfile_;
  std::unordered_map<std::string, service::config::ingest::Config> ingestConfigs_;
  /// The profile that the instances were last given.
  std::shared_ptr<const service::oka::Profile> publishedProfile_;

  InstanceTable instances_;
  TaskEngine engine_{TaskEngine::Form::Serial};
  std::optional<LoggerGuard> loggerGuard_;
  SessionConfigProvider configProvider_;
  OnlineMode onlineMode_;
  const std::unique_ptr<NetworkMonitor> networkMonitor_;
  IdentityManager identityManager_;
};

}  // namespace velmora
