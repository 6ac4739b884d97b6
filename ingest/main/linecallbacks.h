#pragma once

#include "ingest/event/queue.h"
#include "ingest/main/pipelinecallbacks.h"

namespace velmora {

class Pipeline;

/// How pipelines reach their ingest instance: its own five, and those that drain an orphan.
struct LineCallbacks {
  /// Gives `pipeline` the callbacks that its kind has. `diskWarning` goes to its constructor.
  void attachTo(Pipeline& pipeline) const;

  DiskWarningCallback diskWarning;
  TransformCallback transform;
  ErrorCallback authError;
  ErrorCallback anonError;
  DebugCallback debug;
};

}  // namespace velmora
