#include "ingest/main/ingestinstance.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include "core/http/status.h"
#include "core/json/utils.h"
#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/mutex.h"
#include "core/utils/scopeexit.h"
#include "ingest/main/healthcheck.h"
#include "ingest/main/ingestlines.h"
#include "ingest/main/instancefolder.h"
#include "ingest/main/orphaninstance.h"

namespace velmora {
namespace {

constexpr char kTag[] = "ingestinstance";

class IngestInstanceImpl final : public IngestInstance {
 public:
  IngestInstanceImpl(IngestContext& context, std::string configGuid, std::string_view commonData,
                     IngestErrorCallback errorCallback);
  ~IngestInstanceImpl() override;

  void addCommonAttribute(const std::string& key, const std::string& value) override;
  void removeCommonAttribute(const std::string& key) override;

  void submitEvent(std::string_view json, bool batch, bool auth, int validate,
                   std::string_view configOverride) override {
    lines_.submitEvent(json, batch, auth, validate, configOverride);
  }
  void submitMetaEvent(const MetaEvent& event) override { lines_.submitMetaEvent(event); }
  void flush(FlushCallback callback, void* userData) override;

  void setOkaProfile(std::shared_ptr<const service::oka::Profile> profile) override;
  void setKvrProfile(const IngestContext::StringMap& profile) override {
    preset_.setKvrProfile(profile);
  }
  void setSessionGuid(const std::string& sessionGuid) override {
    preset_.setSessionGuid(sessionGuid);
  }

  void changeState(PipelineState state, PipelineState authState) override;
  void updateState() override;
  void reportError(int code) override;

  const std::string& getConfigGuid() const override { return configGuid_; }
  Consent getConsent() const override { return provider_.getConfig()->setup.consent; }
  Environment getEnvironment() const override { return provider_.getConfig()->setup.environment; }

 private:
  IngestConfigProvider::Config onFetchConfig(const std::string& configGuid) const;
  IngestContext::StringMap makeCommonAttributes(std::string_view commonData) const;
  void initPreset(std::string_view commonData);
  void start();
  void flushOnStop();

  void handleError(std::error_code error);
  void stopSending();
  /// Requires `stateMutex_`.
  void applyStates(PipelineState state, PipelineState authState);

  // Each member works in the background only with those above it. The tasks of `engine_` use them
  // all, so it is stopped before any goes; it goes last, because they schedule on it to the end.
  TaskEngine engine_{TaskEngine::Form::Serial};
  IngestContext& context_;
  const std::string configGuid_;
  const std::unique_ptr<LockedPath> folder_;
  const IngestErrorCallback errorCallback_;
  IngestConfigProvider provider_;
  const bool isComponent_;
  EventPreset preset_;
  /// Held over each change of state, so that the lines and the orphan recovery end up alike.
  Mutex stateMutex_;
  IngestLines lines_;
  OrphanInstance orphan_;
  HealthCheck healthCheck_;
  TaskEngine timerEngine_{TaskEngine::Form::Plain};
};

IngestInstanceImpl::IngestInstanceImpl(IngestContext& context, std::string configGuid,
                                       std::string_view commonData,
                                       IngestErrorCallback errorCallback)
    : context_(context),
      configGuid_(std::move(configGuid)),
      folder_(acquireInstanceFolder(configGuid_, true)),
      errorCallback_(errorCallback),
      provider_(configGuid_, std::bind_front(&IngestInstanceImpl::onFetchConfig, this),
                [this] { updateState(); }),
      isComponent_(provider_.getConfig()->setup.sourceType != SourceType::Host),
      preset_(provider_),
      lines_(context_, provider_, preset_, engine_, *folder_, isComponent_,
             std::bind_front(&IngestInstanceImpl::handleError, this)),
      orphan_(context_, provider_, configGuid_, lines_.callbacks()),
      healthCheck_(provider_, lines_.statistics()) {
  VELMORA_LOG(Always, kTag) << "Initializing IngestInstanceImpl";
  try {
    initPreset(commonData);
    start();
  } catch (...) {
    engine_.stop();
    throw;
  }
}

IngestInstanceImpl::~IngestInstanceImpl() {
  // Ends a flush that the engine is busy with, and keeps new batches from holding up the stop.
  lines_.setPaused(true);
  exceptionSafeWrapper([this] { engine_.stop(); });

  exceptionSafeWrapper([this] { flushOnStop(); });
  exceptionSafeWrapper([this] { healthCheck_.stop(); });
  exceptionSafeWrapper([this] {
    submitMetaEvent(
        createLifecycleExitEvent(isComponent_, configGuid_, lines_.countStoredEvents()));
  });
  exceptionSafeWrapper([this] { flushOnStop(); });
  exceptionSafeWrapper([this] { provider_.stop(); });
}

void IngestInstanceImpl::addCommonAttribute(const std::string& key, const std::string& value) {
  VELMORA_LOG(Info, kTag) << "In addCommonAttribute key=" << key << " value=" << value;
  preset_.addCommonAttribute(key, value);
}

void IngestInstanceImpl::removeCommonAttribute(const std::string& key) {
  VELMORA_LOG(Info, kTag) << "In removeCommonAttribute key=" << key;
  preset_.removeCommonAttribute(key);
}

void IngestInstanceImpl::flush(FlushCallback callback, void* userData) {
  if (!callback) {
    if (const std::error_code error = lines_.flush()) throw std::system_error(error);
    return;
  }
  engine_.schedule([this, callback, userData] {
    const int code = toResultCode(lines_.flush());
    VELMORA_LOG_SCOPE(Info, kTag, "invoke flush completion callback");
    callback(this, code, userData);
  });
}

void IngestInstanceImpl::setOkaProfile(std::shared_ptr<const service::oka::Profile> profile) {
  if (profile) {
    preset_.setOkaProfile(*profile);
  } else {
    preset_.clearOkaProfile();
  }
}

void IngestInstanceImpl::changeState(PipelineState state, PipelineState authState) {
  const PipelineState network = context_.getNetworkState();
  const std::lock_guard lock(stateMutex_);
  applyStates(std::min(state, network), authState);
}

void IngestInstanceImpl::updateState() {
  engine_.schedule([this] {
    const PipelineState authState = context_.getAuthState(getConsent(), getEnvironment());
    changeState(context_.getOnlineModeState(), authState);
  });
}

void IngestInstanceImpl::reportError(int code) {
  VELMORA_LOG_SCOPE(Info, kTag, "reportError: e=" << code);
  if (errorCallback_) errorCallback_(code);
}

IngestConfigProvider::Config IngestInstanceImpl::onFetchConfig(
    const std::string& configGuid) const {
  VELMORA_LOG(Debug, kTag) << "Fetch config for configGuid=" << configGuid;
  return context_.getIngestConfig(configGuid);
}

IngestContext::StringMap IngestInstanceImpl::makeCommonAttributes(
    std::string_view commonData) const {
  IngestContext::StringMap attributes = parseStringMap(commonData);
  attributes.merge(context_.getHostCommonAttributes());
  return attributes;
}

void IngestInstanceImpl::initPreset(std::string_view commonData) {
  const IngestContext::StringMap attributes = makeCommonAttributes(commonData);
  if (!isComponent_) context_.setHostCommonAttributes(attributes);
  preset_.addCommonAttributes(attributes);
  setSessionGuid(context_.getSessionGuid());
  setKvrProfile(context_.getKvrProfile());
  setOkaProfile(context_.getOkaProfile());
}

void IngestInstanceImpl::start() {
  // Counted while no line can yet send or discard.
  const MetaEvent initEvent =
      createLifecycleInitEvent(isComponent_, configGuid_, lines_.countStoredEvents());

  healthCheck_.setMetaEventCallback([this](const MetaEvent& event) { submitMetaEvent(event); });
  healthCheck_.start();
  provider_.start();
  updateState();

  try {
    submitMetaEvent(initEvent);
  } catch (const std::system_error& error) {
    if (debug::reasonForError(error.code()) == debug::Reason::Validation) throw;
    // A full disk is no reason not to start: sending what is stored may be what frees it.
    currentExceptionToError(kTag, {VELMORA_HERE});
  }
}

void IngestInstanceImpl::flushOnStop() {
  if (!provider_.getConfig()->event.flushOnStopEnabled) return;
  lines_.setPaused(false);
  const ScopeExit pause([this] { lines_.setPaused(true); });
  flush(nullptr, nullptr);
}

void IngestInstanceImpl::handleError(std::error_code error) {
  if (http::isServerError(error)) {
    stopSending();
    timerEngine_.schedule(provider_.getConfig()->event.pauseInterval, [this] { updateState(); });
  } else if (http::isForbidden(error)) {
    VELMORA_LOG(Error, kTag) << "Invalid API key will stop the workers";
    stopSending();
  }
}

// Only lowers: a line that is Off would otherwise store the events of a user who opted out.
void IngestInstanceImpl::stopSending() {
  const std::lock_guard lock(stateMutex_);
  applyStates(std::min(lines_.state(), PipelineState::SaveOnly), lines_.authState());
}

void IngestInstanceImpl::applyStates(PipelineState state, PipelineState authState) {
  authState = std::min(authState, state);
  lines_.changeState(state, authState);
  orphan_.setState(authState, state);
}

}  // namespace

std::unique_ptr<IngestInstance> makeIngestInstance(IngestContext& context, std::string configGuid,
                                                   std::string_view commonData,
                                                   IngestErrorCallback errorCallback) {
  return std::make_unique<IngestInstanceImpl>(context, std::move(configGuid), commonData,
                                              errorCallback);
}

}  // namespace velmora
