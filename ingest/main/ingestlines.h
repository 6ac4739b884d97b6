#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/utils/taskengine.h"
#include "ingest/event/eventpreset.h"
#include "ingest/event/metaevent.h"
#include "ingest/event/statistics.h"
#include "ingest/main/linecallbacks.h"
#include "ingest/main/pipeline.h"

namespace velmora {

/// The five lines of an ingest instance: takes events into them, takes back the batches that
/// fail, and counts what becomes of both. Thread-safe; every line is SaveOnly when built.
class IngestLines {
 public:
  /// Told, in a task of the instance's engine, why a batch of auth or anon events has come back.
  using ErrorHandler = std::function<void(std::error_code error)>;

  /// Opens the stores in `instanceFolder`, and throws if that fails. `context`, `provider`,
  /// `preset` and `engine` must outlive the lines, and `engine` must be stopped before they go.
  IngestLines(PipelineContext& context, const IngestConfigProvider& provider,
              const EventPreset& preset, TaskEngine& engine, const Path& instanceFolder,
              bool isComponent, ErrorHandler handleError);

  /// See `IngestInstance`.
  void submitEvent(std::string_view json, bool batch, bool auth, int validate,
                   std::string_view configOverride);
  void submitMetaEvent(const MetaEvent& event);

  /// `state` is for the meta and anon lines. The lines of invalid records stay SaveOnly for good.
  void changeState(PipelineState state, PipelineState authState);
  PipelineState state() const { return anon_.state(); }
  PipelineState authState() const { return auth_.state(); }

  /// See `Pipeline::setPaused`.
  void setPaused(bool paused);

  /// Sends what the meta, anon and auth lines hold. Gives the error of the last one that failed.
  std::error_code flush();

  /// For other pipelines whose failed batches are to end up in these lines.
  const LineCallbacks& callbacks() const { return callbacks_; }

  const debug::CacheStatistics& statistics() const { return statistics_; }

  /// Statistics of nothing but the events that the stores hold now.
  debug::CacheStatistics countStoredEvents() const;

 private:
  LineCallbacks bindCallbacks();

  void submitEventInPipeline(Pipeline& line, std::string_view json, bool batch, int validate,
                             std::string_view configOverride);
  void onErrorFromAuthLine(std::error_code error, BatchEvents& events);
  void onErrorFromAnonLine(std::error_code error, BatchEvents& events);
  /// Leaves in `events` what a failing disk has kept it from taking.
  void takeBack(Pipeline& line, Pipeline& invalidLine, std::error_code error, BatchEvents& events);
  void onDiskWarning(const std::string& source, const std::string& reason, std::uint64_t count,
                     std::uint64_t folderSize);
  void recordEvents(PipelineKind kind, debug::Action action, debug::Reason reason,
                    std::uint64_t count = 1);

  const IngestConfigProvider& provider_;
  const EventPreset& preset_;
  TaskEngine& engine_;
  const bool isComponent_;
  const ErrorHandler handleError_;
  debug::CacheStatistics statistics_;
  const LineCallbacks callbacks_ = bindCallbacks();

  // A closing line may still hand a batch back, so each stands below those that it submits to.
  Pipeline meta_;
  Pipeline authInvalid_;
  Pipeline auth_;
  Pipeline anonInvalid_;
  Pipeline anon_;
};

}  // namespace velmora
