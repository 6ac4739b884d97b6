#include "ingest/session/session.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "core/json/utils.h"
#include "core/logging/defaultlogger.h"
#include "core/logging/log.h"
#include "core/network/onlineflag.h"
#include "core/types/errors.h"
#include "core/types/version.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/guid.h"
#include "core/utils/lifetime.h"
#include "ingest/session/sessionconfigcache.h"
#include "service/config/pathtojson.h"

namespace velmora {
namespace {

using service::config::pathToJson;

constexpr char kTag[] = "session";

constinit std::atomic<Session*> existingSession = nullptr;
constinit std::atomic<bool> sessionEnded = false;

void refuseIfEnded() {
  if (sessionEnded) throw makeVelmoraError(ErrorCode::precondition_failed, "session has ended");
}

}  // namespace

Session& Session::instance() {
  refuseIfEnded();
  if (Session* const session = existingSession) return *session;

  static Immortal<Session> session;
  static const AtExit ending([] { session->end(); });
  existingSession = &*session;
  // A value that was set while the session was being built found no one to tell.
  if (getSessionConfig() != *session->configProvider_.getConfig()) session->refreshConfig();
  return *session;
}

Session* Session::existing() { return sessionEnded ? nullptr : existingSession.load(); }

void Session::setSessionConfig(std::string_view path, std::string_view value) {
  if (overwriteSessionConfig(pathToJson(path, value))) {
    throw makeVelmoraError(ErrorCode::invalid_argument);
  }
  if (Session* const session = existing()) session->refreshConfig();
}

Session::Session()
    : sessionGuid_(generateGuid()),
      loggerGuard_(DefaultLogger::create(getSessionConfig().log.level,
                                         std::bind_front(&Session::onLogDiskWarning, this))),
      configProvider_(onFetchConfig, [this] { onConfigChanged(); }),
      onlineMode_([this](std::error_code, const std::string&) { onTransferError(); }),
      networkMonitor_(NetworkMonitor::create()),
      identityManager_(configProvider_, [this] { return getTransferEngine(); },
                       {.ready = [this] { onIdentityReady(); },
                        .profile = [this](const auto&) { onProfile(); },
                        .metaEvent = std::bind_front(&Session::onMetaEvent, this),
                        .error = std::bind_front(&Session::reportError, this)}) {
  VELMORA_LOGF(Info, kTag, "initialize session: sdk-version=%s session-guid=%s", kEngineVersion,
               sessionGuid_.c_str());
  loggerGuard_->start();
  networkMonitor_->setStateChangeCallback(std::bind_front(&Session::onNetworkStateChange, this));
  configProvider_.start();
}

void Session::shutdown() {
  const std::lock_guard lock(lifecycleMutex_);
  shutDown_ = true;
  // The engine goes first, since one of its tasks restarts the provider.
  engine_.stop();
  configProvider_.stop();
  networkMonitor_->stop();
  instances_.stopAll();
}

void Session::resume() {
  // What has changed since the shutdown was told to a stopped engine, and has to be caught up on.
  engine_.start();
  configProvider_.restart();
  if (onlineMode_.isOnline()) networkMonitor_->start();
  onProfile();
  updateInstances();
  shutDown_ = false;
}

void Session::end() {
  sessionEnded = true;
  // Every stored event is safe already. Only the last meta events are given up.
  if (wasWorkCutOff()) return;

  shutdown();
  identityManager_.stop();
  networkMonitor_->close();
  loggerGuard_.reset();
}

IngestInstance* Session::startIngest(const std::string& configGuid, std::string_view commonData,
                                     IngestErrorCallback errorCallback) {
  const std::lock_guard lock(lifecycleMutex_);
  refuseIfEnded();
  if (shutDown_) resume();
  return instances_.start(*this, configGuid, commonData, errorCallback);
}

void Session::stopIngest(IngestInstance* handle, IngestStopCallback callback, void* userData) {
  if (callback) {
    engine_.schedule([=, this] {
      const int code = stopInstance(handle);
      VELMORA_LOG_SCOPE(Info, kTag, "invoke stop completion callback");
      callback(handle, code, userData);
    });
  } else if (const int code = stopInstance(handle)) {
    throw makeVelmoraError(ErrorCode{code});
  }
}

int Session::stopInstance(const IngestInstance* handle) {
  VELMORA_LOG_SCOPE(Info, kTag, "stop task");
  return exceptionToVelmoraError([&] { instances_.stop(handle); });
}

void Session::submitEvent(const IngestInstance* handle, std::string_view json, bool batch,
                          bool auth, int validate) {
  instances_.visit(handle, [&](IngestInstance& instance) {
    instance.submitEvent(json, batch, auth, validate, "{}");
  });
}

void Session::online() {
  onlineMode_.online();
  networkMonitor_->start();
  updateInstances();
}

void Session::offline() {
  networkMonitor_->stop();
  onlineMode_.offline();
  updateInstances();
}

void Session::setAccessToken(std::string accessToken) {
  identityManager_.setAccessToken(std::move(accessToken));
  updateInstances();
}

void Session::setKvrProfile(std::string_view json) {
  const StringMap profile = parseStringMap(json);
  const std::lock_guard updating(kvrUpdateMutex_);
  {
    const std::lock_guard lock(mutex_);
    kvrProfile_ = profile;
  }
  instances_.visitAll([&](IngestInstance& instance) { instance.setKvrProfile(profile); });
}

void Session::setIngestConfig(const std::string& configGuid,
                              service::config::ingest::IngestSetup setup) {
  const std::lock_guard lock(mutex_);
  ingestConfigs_[configGuid].setup = std::move(setup);
}

void Session::setConfig(const std::string& configGuid, std::string_view path,
                        std::string_view value) {
  const std::string json = pathToJson(path, value);
  const std::lock_guard lock(mutex_);
  if (ingestConfigs_[configGuid].overwriteWith(json)) {
    throw makeVelmoraError(ErrorCode::invalid_argument);
  }
}

std::shared_ptr<transfer::TransferEngine> Session::getTransferEngine() {
  return onlineMode_.getTransferEngine();
}

service::config::ingest::Config Session::getIngestConfig(const std::string& configGuid) const {
  const std::lock_guard lock(mutex_);
  const auto entry = ingestConfigs_.find(configGuid);
  return entry == ingestConfigs_.end() ? service::config::ingest::Config() : entry->second;
}

Session::StringMap Session::getKvrProfile() const {
  const std::lock_guard lock(mutex_);
  return kvrProfile_;
}

std::shared_ptr<const service::oka::Profile> Session::getOkaProfile() const {
  return identityManager_.getProfile();
}

Session::StringMap Session::getHostCommonAttributes() const {
  const std::lock_guard lock(mutex_);
  return hostCommonAttributes_;
}

void Session::setHostCommonAttributes(StringMap attributes) {
  const std::lock_guard lock(mutex_);
  hostCommonAttributes_ = std::move(attributes);
}

PipelineState Session::getOnlineModeState() const {
  return onlineMode_.isOnline() ? PipelineState::On : PipelineState::SaveOnly;
}

PipelineState Session::getNetworkState() const {
  return networkMonitor_->getNetworkState() == NetworkState::Online ? PipelineState::On
                                                                    : PipelineState::SaveOnly;
}

PipelineState Session::getAuthState(Consent consent, Environment environment) {
  if (consent == Consent::False) return PipelineState::Off;
  return exceptionSafeWrapper(PipelineState::SaveOnly,
                              [&] { return getUserState(consent, environment); });
}

PipelineState Session::getUserState(Consent consent, Environment environment) {
  if (!identityManager_.hasAccessToken() || !onlineMode_.isOnline()) return PipelineState::SaveOnly;

  std::unique_lock lock(mutex_);
  const auto profile = publishedProfile_;
  lock.unlock();

  const bool consented = consent == Consent::True;
  if (identityManager_.fetchInfo(consented, environment)) return PipelineState::SaveOnly;
  const bool allowed = consented || identityManager_.isAllowed();

  // The verdict only holds for the user whom the instances know. Off after a change of the token
  // would delete events, and On ahead of the profile would send them without their user. Either
  // way another update is on its way.
  if (!profile || profile != identityManager_.getProfile()) return PipelineState::SaveOnly;
  return allowed ? PipelineState::On : PipelineState::Off;
}

void Session::refreshConfig() {
  engine_.schedule([this] { configProvider_.restart(); });
}

void Session::updateInstances() {
  engine_.schedule(
      [this] { instances_.visitAll([](IngestInstance& instance) { instance.updateState(); }); });
}

void Session::reportError(ErrorCode code) {
  engine_.schedule([this, code] {
    instances_.visitFirst(
        [&](IngestInstance& first) { first.reportError(static_cast<int>(code)); });
  });
}

SessionConfigProvider::Config Session::onFetchConfig() {
  VELMORA_LOG(Debug, kTag) << "Fetch session config";
  return getSessionConfig();
}

void Session::onConfigChanged() {
  networkMonitor_->setPollInterval(configProvider_.getConfig()->network.pollInterval);
}

void Session::onNetworkStateChange(NetworkState state) {
  VELMORA_LOG(Info, kTag) << "network is " << state;
  setNetworkOnline(state == NetworkState::Online);
  updateInstances();
}

void Session::onTransferError() {
  engine_.schedule([this] { networkMonitor_->poll(); });
}

void Session::onIdentityReady() { updateInstances(); }

void Session::onProfile() {
  engine_.schedule([this] {
    // Read only now, so that an instance which has just started is not set back to an older one.
    const auto profile = identityManager_.getProfile();
    instances_.visitAll([&](IngestInstance& instance) { instance.setOkaProfile(profile); });
    const std::lock_guard lock(mutex_);
    publishedProfile_ = profile;
  });
}

void Session::onMetaEvent(MetaEvent event) {
  engine_.schedule([this, event = std::move(event)] {
    instances_.visitFirst([&](IngestInstance& first) { first.submitMetaEvent(event); });
  });
}

void Session::onLogDiskWarning(const std::string& reason, std::uint64_t count,
                               std::uint64_t folderSize) {
  onMetaEvent(createDiskWarningEvent("log", reason, count, folderSize));
}

}  // namespace velmora
