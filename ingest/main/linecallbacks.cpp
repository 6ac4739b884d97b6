#include "ingest/main/linecallbacks.h"

#include "ingest/main/pipeline.h"

namespace velmora {

void LineCallbacks::attachTo(Pipeline& pipeline) const {
  const PipelineKind kind = pipeline.kind();
  pipeline.setDebugCallback(debug);
  // Without a transform no batch is posted, so invalid records only ever come back to be sorted.
  if (!holdsInvalidRecords(kind)) pipeline.setTransformCallback(transform);
  if (kind != PipelineKind::Meta) pipeline.setErrorCallback(isAuth(kind) ? authError : anonError);
}

}  // namespace velmora
