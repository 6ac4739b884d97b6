#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>

#include "core/http/retryhandler.h"
#include "core/utils/taskengine.h"
#include "ingest/main/ingestclient.h"
#include "ingest/main/line.h"
#include "ingest/main/sendpath.h"
#include "ingest/main/storedbatch.h"

namespace velmora {

/// Sends a line's stored events, one batch at a time, and retries a batch for as long as its
/// failure is retriable. The batch is only ever touched by tasks of the pipeline's engine.
class BatchSender {
 public:
  enum class Threshold { FullBatch, AnyEvent };

  BatchSender(Line& line, TaskEngine& engine) : line_(line), engine_(engine) {}

  /// The flush check, for any thread: starts a batch if the line is On, none is under way and
  /// enough is stored. Reports an empty store.
  void maybeFlush(Threshold threshold);

  /// See `Pipeline::flush`.
  PendingResult flush();

  /// Arms the timer that sends what does not fill a batch. To be called before the line turns On,
  /// so that no batch can ask for a retry in vain.
  void startTimers();

  /// Drops the batch timer and a pending retry. To be called after the line has left On.
  void stopTimers();

  /// The store has been emptied: ends the batch, so that none of its events come back.
  void onDiscard();

  /// To be called once the engine has stopped: pops a batch whose acceptance was still queued.
  void close();

 private:
  /// One batch's hold on the send path, over all its posts.
  struct Attempt {
    SendPath::Claim claim;
    std::uint64_t id = 0;
    http::Request request{};
    std::shared_ptr<transfer::RequestHandle> post{};
    std::unique_ptr<http::RetryHandler> retryHandler{};
  };

  bool maySend() const;
  void scheduleBatchTimer();
  void onBatchTimeout();

  void doInitiateRequest();
  void doPostBatch();
  void onNetworkResponse(std::uint64_t id, const http::Response& response);
  void processBatchResponse(const http::Response& response);
  bool doRetry(const http::Response& response);
  bool waitBeforeRetry(std::chrono::milliseconds delay, unsigned attempt);
  void onRetryTimeout(std::uint64_t id);

  /// Schedules a step of the attempt `id`, which is skipped if that attempt has ended by then.
  void enqueueTask(std::uint64_t id, TaskEngine::Task step);
  /// A step that throws fails its batch for good.
  void runStep(TaskEngine::Task step);
  /// Ends the attempt after `settle` has decided the fate of its batch; false if that threw.
  bool endAttempt(TaskEngine::Task settle);
  /// Ends the attempt, if there is one, and leaves its batch stored.
  void abandonAttempt();
  /// Ends the attempt and forgets its batch if the store has been emptied, and tells whether it
  /// has. Every step asks, since it may have been queued before that and run with the line On
  /// again.
  bool dropDiscardedBatch();
  void bailOut();
  void doResetState();

  std::error_code flushTask(SendPath::Claim claim, bool retryInProgress);
  std::error_code sendEverything();

  Line& line_;
  TaskEngine& engine_;
  const IngestClient client_{line_};

  SendPath sendPath_;
  /// True while a retry waits for its timer.
  std::atomic<bool> retrying_ = false;
  /// True from a discard until the engine has let go of the batch.
  std::atomic<bool> discarded_ = false;

  // These three belong to the engine's tasks.
  StoredBatch batch_{line_};
  std::optional<Attempt> attempt_;
  std::uint64_t attempts_ = 0;

  TaskEngine timerEngine_{TaskEngine::Form::Plain};
};

}  // namespace velmora
