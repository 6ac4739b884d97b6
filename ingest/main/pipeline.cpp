#include "ingest/main/pipeline.h"

#include <utility>

#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/lifetime.h"

namespace velmora {
namespace {

constexpr char kTag[] = "pipeline";

std::system_error offError() {
  return makeVelmoraError(ErrorCode::opt_out, "pipeline is in off state");
}

}  // namespace

Pipeline::Pipeline(PipelineContext& context, const IngestConfigProvider& provider,
                   const Path& storeFolder, DiskWarningCallback onDiskWarning, std::string name,
                   PipelineKind kind)
    : line_(context, provider, storeFolder, std::move(onDiskWarning), std::move(name), kind),
      directPosts_(line_, engine_,
                   [this](std::string payload) { submitEvent(std::move(payload), true); }) {
  VELMORA_LOG(Info, kTag) << "Open pipeline: num_events=" << numEvents() << " name=" << line_.name;
}

Pipeline::~Pipeline() {
  // A line that is Off stays so, or it would store the direct posts of a user who opted out.
  if (state() == PipelineState::On) {
    exceptionSafeWrapper([this] { changeState(PipelineState::SaveOnly); });
  }
  exceptionSafeWrapper([this] { engine_.stop(); });
  exceptionSafeWrapper([this] { batches_.close(); });
  exceptionSafeWrapper([this] { directPosts_.close(); });
  VELMORA_LOG(Info, kTag) << "Close pipeline: num_events=" << numEvents() << " name=" << line_.name;
}

void Pipeline::setTransformCallback(TransformCallback callback) {
  line_.transformCallback = std::move(callback);
}

void Pipeline::setDebugCallback(DebugCallback callback) {
  line_.debugCallback = std::move(callback);
}

void Pipeline::setErrorCallback(ErrorCallback callback) {
  line_.errorCallback = std::move(callback);
}

void Pipeline::setEmptyCallback(EmptyCallback callback) {
  line_.emptyCallback = std::move(callback);
}

void Pipeline::submitEvent(std::string payload, bool batch) {
  VELMORA_LOG(Debug, kTag) << "Submit event: name=" << line_.name << " batch=" << batch
                           << " payload=" << payload;
  if (payload.empty()) {
    VELMORA_LOG(Warn, kTag) << "Skip empty event: name=" << line_.name;
    return;
  }

  const PipelineState current = state();
  if (current == PipelineState::Off) throw offError();
  if (current == PipelineState::On && !batch && !isProcessExiting()) {
    return directPosts_.post(std::move(payload));
  }

  push(line_.encryptEvent(std::move(payload)));
  if (isOptedOut()) {
    // The line turned Off meanwhile, and its discard may have come before the push.
    const std::lock_guard lock(stateMutex_);
    if (isOptedOut()) {
      discard();
      throw offError();
    }
  }
  batches_.maybeFlush(BatchSender::Threshold::FullBatch);
}

void Pipeline::changeState(PipelineState state) {
  const std::lock_guard lock(stateMutex_);
  if (state == line_.state) return;

  VELMORA_LOG(Info, kTag) << "Change state: name=" << line_.name << " state=" << state;
  if (state == PipelineState::On) {
    batches_.startTimers();
    line_.state = state;
    batches_.maybeFlush(BatchSender::Threshold::FullBatch);
    return;
  }

  line_.state = state;
  batches_.stopTimers();
  if (isOptedOut()) {
    VELMORA_LOG(Warn, kTag) << "Discard all events: reason=optout name=" << line_.name;
    discard();
  }
}

void Pipeline::push(std::string_view record) {
  VELMORA_LOG(Debug, kTag) << "Push: name=" << line_.name;
  line_.store->push(record);
}

bool Pipeline::isOptedOut() const { return state() == PipelineState::Off && isAuth(kind()); }

// Not left to the engine: that may be held up by a request until the line takes events again.
void Pipeline::discard() {
  const std::uint64_t count = numEvents();
  line_.store->removeStore();
  line_.record(debug::Item::Event, debug::Action::Discarded, debug::Reason::OptOut, count);
  batches_.onDiscard();
}

}  // namespace velmora
