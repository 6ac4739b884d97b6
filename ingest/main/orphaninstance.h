#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/filesystem/lockedpath.h"
#include "core/utils/taskengine.h"
#include "ingest/main/linecallbacks.h"
#include "ingest/main/pipelinecontext.h"
#include "ingest/main/pipelinestate.h"
#include "service/config/ingestconfigprovider.h"

namespace velmora {

/// Sends what ended processes have left behind: takes their instance folders one at a time, drains
/// each through pipelines of its own, and deletes it. Thread-safe.
class OrphanInstance {
 public:
  /// Looks for a first folder in the background, and sends nothing until a state is On.
  /// `context`, `provider` and whatever the callbacks use must outlive the recovery.
  OrphanInstance(PipelineContext& context, const IngestConfigProvider& provider,
                 std::string configGuid, LineCallbacks callbacks);

  /// Waits for the requests in flight. The folder in hand stays, with what is left in it.
  ~OrphanInstance();

  /// Follows the instance's own lines, in the background. Once neither state is On any more, the
  /// folder is given up. An `authState` of Off deletes the auth events of every free folder.
  void setState(PipelineState authState, PipelineState state);

 private:
  bool isEnabled() const;
  void startNewInstanceTask();
  void startNewInstance();
  void stopInstance();
  void setStateTask(PipelineState authState, PipelineState state);
  void applyStates();
  void checkIfPipelinesAreEmpty();
  void discardWaitingAuthStores();

  /// Null if `folder` has no store of that kind. Throws if it has one that cannot be opened.
  std::unique_ptr<Pipeline> openPipeline(const Path& folder, PipelineKind kind);

  TaskEngine serialEngine_{TaskEngine::Form::Serial};
  PipelineContext& context_;
  const IngestConfigProvider& provider_;
  const std::string configGuid_;
  const LineCallbacks callbacks_;

  // Only tasks of `serialEngine_` touch these.
  PipelineState authState_ = PipelineState::SaveOnly;
  PipelineState state_ = PipelineState::SaveOnly;
  bool paused_ = true;
  /// Folders with a store that would not open. They stay locked until the search has got past them.
  std::vector<std::unique_ptr<LockedPath>> passedOver_;
  std::unique_ptr<LockedPath> folder_;
  bool hasUnopenedStore_ = false;
  /// Those of `folder_` that are not yet drained.
  std::vector<std::unique_ptr<Pipeline>> pipelines_;

  TaskEngine retryEngine_{TaskEngine::Form::Plain};
};

}  // namespace velmora
