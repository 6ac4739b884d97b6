#include "ingest/main/orphaninstance.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"
#include "ingest/main/instancefolder.h"
#include "ingest/main/pipeline.h"

namespace velmora {
namespace {

constexpr char kTag[] = "orphaninstance";
constexpr std::chrono::minutes kRetryDelay{30};

std::string inWords(PipelineKind kind) {
  std::string name(pipelineKindToString(kind));
  std::ranges::replace(name, '_', ' ');
  return name;
}

}  // namespace

OrphanInstance::OrphanInstance(PipelineContext& context, const IngestConfigProvider& provider,
                               std::string configGuid, LineCallbacks callbacks)
    : context_(context),
      provider_(provider),
      configGuid_(std::move(configGuid)),
      callbacks_(std::move(callbacks)) {
  VELMORA_LOG(Info, kTag) << "Initializing OrphanInstance";
  startNewInstanceTask();
}

OrphanInstance::~OrphanInstance() {
  exceptionSafeWrapper([this] { serialEngine_.stop(); });
  exceptionSafeWrapper([this] { stopInstance(); });
}

void OrphanInstance::setState(PipelineState authState, PipelineState state) {
  serialEngine_.schedule([this, authState, state] { setStateTask(authState, state); });
}

bool OrphanInstance::isEnabled() const {
  return provider_.getConfig()->event.orphanInstanceEnabled;
}

void OrphanInstance::startNewInstanceTask() {
  serialEngine_.schedule([this] { startNewInstance(); });
}

void OrphanInstance::startNewInstance() {
  if (!isEnabled()) {
    VELMORA_LOG(Info, kTag) << "Orphan instance is disabled";
    passedOver_.clear();
    return;
  }
  VELMORA_LOG(Info, kTag) << "Starting new orphan instance";
  if (folder_) return;

  folder_ = acquireInstanceFolder(configGuid_, false);
  if (!folder_) {
    passedOver_.clear();
    retryEngine_.schedule(kRetryDelay, [this] { startNewInstanceTask(); });
    return;
  }

  hasUnopenedStore_ = false;
  for (const PipelineKind kind : kPipelineKinds) {
    try {
      if (auto pipeline = openPipeline(*folder_, kind)) pipelines_.push_back(std::move(pipeline));
    } catch (...) {
      currentExceptionToError(kTag, {VELMORA_HERE});
      hasUnopenedStore_ = true;
    }
  }
  applyStates();
  checkIfPipelinesAreEmpty();
}

void OrphanInstance::stopInstance() {
  retryEngine_.stop();
  // No pipeline starts another request while an earlier one waits for its own.
  for (const auto& pipeline : pipelines_) pipeline->setPaused(true);
  for (auto& pipeline : pipelines_) pipeline.reset();
  pipelines_.clear();
  folder_.reset();
  passedOver_.clear();
}

void OrphanInstance::setStateTask(PipelineState authState, PipelineState state) {
  const bool optedOut = authState == PipelineState::Off && authState_ != PipelineState::Off;
  authState_ = authState;
  state_ = state;
  applyStates();
  if (optedOut) discardWaitingAuthStores();

  const bool paused = std::max(authState, state) != PipelineState::On;
  if (std::exchange(paused_, paused) == paused) return;
  if (paused) return stopInstance();

  // Drops the retry of the very first search, which would run beside this one's for ever.
  retryEngine_.stop();
  retryEngine_.start();
  startNewInstance();
}

void OrphanInstance::applyStates() {
  for (const auto& pipeline : pipelines_) {
    pipeline->changeState(isAuth(pipeline->kind()) ? authState_ : state_);
  }
}

void OrphanInstance::checkIfPipelinesAreEmpty() {
  if (!folder_) return;

  // The stores are asked, since the report that led here may be of a folder that is long gone.
  // Nothing is ever pushed into them, so one that is empty stays so.
  std::erase_if(pipelines_, [](const auto& pipeline) { return pipeline->numEvents() == 0; });
  if (!pipelines_.empty()) return;

  if (hasUnopenedStore_) {
    passedOver_.push_back(std::move(folder_));
    return startNewInstanceTask();
  }
  VELMORA_LOG(Info, kTag) << "Delete: path=" << *folder_;
  if (deleteInstanceFolder(std::move(folder_))) {
    startNewInstanceTask();
  } else {
    passedOver_.clear();
  }
}

// The turn of these folders may only come when the auth line is On again, for another user.
void OrphanInstance::discardWaitingAuthStores() {
  if (!isEnabled()) return;

  std::vector<std::unique_ptr<LockedPath>> visited;
  while (auto folder = acquireInstanceFolder(configGuid_, false)) {
    for (const PipelineKind kind : {PipelineKind::AuthInvalid, PipelineKind::Auth}) {
      exceptionSafeWrapper([&] {
        if (const auto pipeline = openPipeline(*folder, kind)) {
          pipeline->changeState(PipelineState::Off);
        }
      });
    }
    visited.push_back(std::move(folder));
  }
}

std::unique_ptr<Pipeline> OrphanInstance::openPipeline(const Path& folder, PipelineKind kind) {
  const Path store = eventsFolder(folder, kind);
  if (!store.exists()) return nullptr;

  auto pipeline = std::make_unique<Pipeline>(context_, provider_, store, callbacks_.diskWarning,
                                             "orphan", kind);
  callbacks_.attachTo(*pipeline);
  pipeline->setEmptyCallback([this, kind] {
    VELMORA_LOG(Info, kTag) << inWords(kind) << " is empty";
    serialEngine_.schedule([this] { checkIfPipelinesAreEmpty(); });
  });
  return pipeline;
}

}  // namespace velmora
