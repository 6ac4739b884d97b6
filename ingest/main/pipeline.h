#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"
#include "ingest/main/batchsender.h"
#include "ingest/main/directposter.h"
#include "ingest/main/line.h"

namespace velmora {

/// One line of events, from its store to the ingest service. Thread-safe; SaveOnly when built.
///
/// An event that it has taken leaves it only because the service accepted it, the owner took it
/// back, the user opted out, or the store dropped it. It may be sent more than once.
class Pipeline {
 public:
  /// Opens the store in `storeFolder`, and throws if that fails. `context` and `provider` must
  /// outlive the pipeline. `name` starts its name in the log.
  Pipeline(PipelineContext& context, const IngestConfigProvider& provider, const Path& storeFolder,
           DiskWarningCallback onDiskWarning, std::string name, PipelineKind kind);

  /// Waits for a request in flight, and stores the direct posts that were not delivered. The
  /// callbacks may still be called from here. Never destroy a pipeline from one of them.
  ~Pipeline();

  // To be set before anything else is done with the pipeline.

  /// Without one, every batch fails with `ErrorCode::unknown`.
  void setTransformCallback(TransformCallback callback);
  void setDebugCallback(DebugCallback callback);
  /// Without one, a batch that fails for good is dropped.
  void setErrorCallback(ErrorCallback callback);
  void setEmptyCallback(EmptyCallback callback);

  /// Stores the event or, if the line is On and `batch` is false, has it posted at once. Throws
  /// `ErrorCode::opt_out` if the line is Off, and whatever the cipher or the store fails with.
  void submitEvent(std::string payload, bool batch);

  /// Turning an auth line Off deletes its events.
  void changeState(PipelineState state);

  /// While paused, nothing is sent from the store and a flush fails.
  void setPaused(bool paused) { line_.paused = paused; }

  /// Drains the store now. Nothing is retried: the first failed post gives the result. Blocks
  /// while another batch is in flight. Fails with `ErrorCode::precondition_failed` if the line is
  /// paused, waits for a retry, or holds events and is not On. Dropping the result cancels it.
  [[nodiscard]] PendingResult flush() { return batches_.flush(); }

  PipelineKind kind() const { return line_.kind; }
  PipelineState state() const { return line_.state; }
  std::uint64_t numEvents() const { return line_.store->balance(); }

 private:
  void push(std::string_view record);
  bool isOptedOut() const;
  void discard();

  TaskEngine engine_{TaskEngine::Form::Serial};
  Line line_;
  /// Held over each change of state, so that a discard never outlasts the Off that caused it.
  Mutex stateMutex_;
  BatchSender batches_{line_, engine_};
  DirectPoster directPosts_;
};

}  // namespace velmora
