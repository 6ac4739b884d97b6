/*
 * Sends the stored events of one line in batches, one attempt at a time. A flush check claims the
 * send path and queues a step on the engine that reads a batch, builds its request and posts it.
 * The response comes back as a further step, which settles the batch or arms a retry. Responses
 * and retries carry the id of their attempt, so those of an ended attempt fall away. A call to
 * flush takes the same claim, but posts batch after batch within one engine task.
 */
#include "ingest/main/batchsender.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/http/status.h"
#include "core/logging/log.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/scopeexit.h"
#include "service/config/sessionconfigprovider.h"

namespace velmora {
namespace {

using debug::Action;
using debug::Item;
using debug::Reason;
using std::chrono::milliseconds;

constexpr char kTag[] = "pipeline";
constexpr milliseconds kSendPathPollPeriod{1};

void requireForFlush(bool condition, const char* otherwise) {
  if (!condition) throw makeVelmoraError(ErrorCode::precondition_failed, otherwise);
}

}  // namespace

// With a batch size of 50 and 49 stored events, FullBatch sends nothing while AnyEvent sends them.
// An empty store is reported in any state of the line.
void BatchSender::maybeFlush(Threshold threshold) {
  const std::uint64_t stored = line_.store->balance();
  if (stored == 0) {
    if (line_.emptyCallback) line_.emptyCallback();
    return;
  }
  if (!maySend() || !sendPath_.isFree()) return;
  if (threshold == Threshold::FullBatch && stored < line_.provider.getConfig()->event.batchSize) {
    return;
  }
  // The check of isFree is only a shortcut: another thread may take the path in between, so the
  // claim decides.
  if (auto claim = sendPath_.tryClaim()) {
    engine_.schedule([this, claim = std::move(claim)]() mutable {
      // The new id makes responses and retry timers of earlier attempts stale.
      attempt_ = Attempt{std::move(claim), ++attempts_};
      runStep([this] { doInitiateRequest(); });
    });
  }
}

void BatchSender::startTimers() {
  timerEngine_.start();
  scheduleBatchTimer();
}

void BatchSender::stopTimers() {
  timerEngine_.stop();
  // Queued behind a step that may be arming a retry on the stopped engine just now.
  engine_.schedule([this] {
    // The timer of a waiting retry is stopped, so nothing else would end this attempt and free its
    // claim.
    if (retrying_) abandonAttempt();
  });
}

void BatchSender::onDiscard() {
  // The flag is set at once, so that the next step to start sees it; the task below covers the
  // case that no step follows.
  discarded_ = true;
  engine_.schedule([this] { dropDiscardedBatch(); });
}

void BatchSender::close() {
  // Settles a batch that was accepted but whose response step has not run, or its events would be
  // sent again. It reads attempt_ outside the engine, so no step may be running.
  if (attempt_ && !discarded_ && IngestClient::wasDelivered(attempt_->post)) batch_.onDelivered();
}

void BatchSender::scheduleBatchTimer() {
  // The interval is read at each arming, so a changed configuration counts from the next round.
  timerEngine_.schedule(line_.provider.getConfig()->event.batchInterval,
                        [this] { onBatchTimeout(); });
}

bool BatchSender::maySend() const { return line_.state == PipelineState::On && !line_.paused; }

void BatchSender::onBatchTimeout() {
  VELMORA_LOG_SCOPE(Trace, kTag, "onBatchTimeout");
  exceptionSafeWrapper([this] { maybeFlush(Threshold::AnyEvent); });
  scheduleBatchTimer();
}

void BatchSender::doInitiateRequest() {
  // The line may have been paused or switched off since the claim was taken.
  if (!maySend()) return bailOut();

  VELMORA_LOG(Debug, kTag) << "Start batch-task: name=" << line_.name;
  if (!batch_.read()) return doResetState();
  attempt_->request = client_.buildIngestRequest(batch_.events().valid);
  doPostBatch();
}

// A retry enters here too and posts the request already built, without reading the store again.
void BatchSender::doPostBatch() {
  retrying_ = false;
  if (!maySend()) return bailOut();

  attempt_->post = client_.post(attempt_->request, [this, id = attempt_->id](const auto& response) {
    onNetworkResponse(id, response);
  });
}

void BatchSender::onNetworkResponse(std::uint64_t id, const http::Response& response) {
  VELMORA_LOG_SCOPE(Trace, kTag, "Network response: name=" << line_.name);
  // The response is copied into the step, which may run after the callback has returned.
  enqueueTask(id, [this, response] { processBatchResponse(response); });
}

void BatchSender::processBatchResponse(const http::Response& response) {
  // An acceptance counts in any state: ignoring it would only send the batch twice.
  if (response.error && !maySend()) return bailOut();

  client_.logHTTPResponse(response);
  line_.record(Item::Http, Action::Request, response.error ? Reason::Error : Reason::Success);
  if (!response.error) {
    // The check runs after endAttempt has freed the claim. If settling failed it is skipped, as it
    // could post the same events again at once.
    if (endAttempt([this] { batch_.onDelivered(); })) maybeFlush(Threshold::FullBatch);
  } else if (!doRetry(response)) {
    // No flush check follows: it would post the refused events again at once, without end.
    endAttempt([&] { batch_.doHandleError(response.error); });
  }
}

// The handler is made at the first failure and lives as long as the attempt, so it sees all
// failures of one batch. Errors that are not HTTP statuses are registered as retriable before it
// decides.
bool BatchSender::doRetry(const http::Response& response) {
  auto& handler = attempt_->retryHandler;
  if (!handler) {
    handler = std::make_unique<http::RetryHandler>(
        milliseconds::zero(), std::bind_front(&BatchSender::waitBeforeRetry, this));
  }
  if (!http::isHttpError(response.error)) {
    VELMORA_LOG(Info, kTag) << "add retriable error=" << response.error;
    handler->addRetriableError(response.error);
  }
  return handler->shouldRetry(response);
}

// Arms a timer and returns at once, so the engine is not blocked. The longer wait wins: a delay of
// 500 ms against a configured 2000 ms gives 2000 ms.
bool BatchSender::waitBeforeRetry(milliseconds delay, unsigned attempt) {
  const auto config = line_.context.getConfigProvider().getConfig();
  const milliseconds wait = std::max(delay, config->error.retryIntervalFor(attempt));
  retrying_ = true;
  VELMORA_LOG(Info, kTag) << "Will retry request after " << wait.count() << " milliseconds";
  timerEngine_.schedule(wait, [this, id = attempt_->id] { onRetryTimeout(id); });
  return true;
}

void BatchSender::onRetryTimeout(std::uint64_t id) {
  VELMORA_LOG_SCOPE(Trace, kTag, "Time to retry");
  enqueueTask(id, [this] { doPostBatch(); });
}

void BatchSender::enqueueTask(std::uint64_t id, TaskEngine::Task step) {
  engine_.schedule([this, id, step = std::move(step)]() mutable {
    // Compared when the step runs, not when it is queued: a response to attempt 4 does nothing
    // once attempt 5 has begun.
    if (attempt_ && attempt_->id == id) runStep(std::move(step));
  });
}

void BatchSender::runStep(TaskEngine::Task step) {
  try {
    if (!dropDiscardedBatch()) step();
  } catch (...) {
    const std::error_code error = currentExceptionToError(kTag, {VELMORA_HERE});
    // The step may have ended its attempt before it threw, and then there is nothing left to
    // settle.
    if (attempt_) endAttempt([&] { batch_.doHandleError(error); });
  }
}

// Resets the state even if settling throws, so a failure cannot keep the send path claimed.
bool BatchSender::endAttempt(TaskEngine::Task settle) {
  const ScopeExit reset([this] { doResetState(); });
  try {
    settle();
    return true;
  } catch (...) {
    currentExceptionToError(kTag, {VELMORA_HERE});
    return false;
  }
}

bool BatchSender::dropDiscardedBatch() {
  // The exchange lets one discard be handled once, by whichever comes first, a step or the task of
  // onDiscard.
  if (!discarded_.exchange(false)) return false;
  batch_.forget();
  abandonAttempt();
  return true;
}

void BatchSender::bailOut() {
  abandonAttempt();
  VELMORA_LOG(Info, kTag) << "Bailing out";
}

void BatchSender::abandonAttempt() {
  doResetState();
  // The line may be On again, and the flush check of that change found the send path taken.
  maybeFlush(Threshold::FullBatch);
}

void BatchSender::doResetState() {
  // The batch is released before the claim goes with attempt_, after which a flush may take the
  // path.
  batch_.release();
  retrying_ = false;
  attempt_.reset();
}

PendingResult BatchSender::flush() {
  SendPath::Claim claim;
  bool retryInProgress = false;
  bool paused = false;
  waitFor(
      [&] {
        // An outcome once reached is kept, so a further call neither claims again nor overwrites
        // the claim.
        if (claim || retryInProgress || paused) return true;
        retryInProgress = retrying_;
        paused = line_.paused;
        if (!retryInProgress && !paused) claim = sendPath_.tryClaim();
        return claim || retryInProgress || paused;
      },
      "in-process batch (name=" + line_.name + ")", kSendPathPollPeriod);

  // A retry or a pause is carried into the task, so the caller learns of it through the result
  // like any other failure.
  return engine_.schedule([this, claim = std::move(claim), retryInProgress]() mutable {
    return flushTask(std::move(claim), retryInProgress);
  });
}

// Owns the claim, so the send path stays taken until the task has ended.
std::error_code BatchSender::flushTask(SendPath::Claim claim, bool retryInProgress) {
  std::error_code error;
  try {
    requireForFlush(!retryInProgress, "retry is in progress");
    requireForFlush(claim != nullptr, "flush is paused");
    error = sendEverything();
  } catch (...) {
    error = currentExceptionToError(kTag, {VELMORA_HERE});
  }

  if (error) {
    VELMORA_LOG(Error, kTag) << "flush failed for name=" << line_.name
                             << "with code=" << error.value() << " error=" << error.message();
  } else {
    VELMORA_LOG(Info, kTag) << "flush succeeded for name=" << line_.name;
  }
  return error;
}

std::error_code BatchSender::sendEverything() {
  const ScopeExit release([this] { batch_.release(); });
  for (;;) {
    VELMORA_LOG(Info, kTag) << "flush iteration: name=" << line_.name;
    requireForFlush(!line_.paused, "flush is paused");
    // Tested between the two conditions: a paused line fails even when empty, but a line that is
    // not On succeeds if nothing is stored.
    if (line_.store->balance() == 0) return {};
    requireForFlush(line_.state == PipelineState::On, "state is not on");
    // The flush check inside finds the path held by this flush and starts no attempt; the loop
    // goes on with what is left.
    dropDiscardedBatch();
    if (!batch_.read()) return {};

    const http::Response response =
        client_.doPost(client_.buildIngestRequest(batch_.events().valid));
    client_.logHTTPResponse(response);
    // The first error ends the flush without a retry, and the batch is released unsettled.
    if (response.error) return response.error;
    batch_.onDelivered();
  }
}

}  // namespace velmora
