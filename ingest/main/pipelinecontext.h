#pragma once

#include <memory>

namespace velmora {

class SessionConfigProvider;

namespace transfer {
class TransferEngine;
}

/// What a pipeline needs of the session, which outlives it. Called from any thread.
class PipelineContext {
 public:
  virtual const SessionConfigProvider& getConfigProvider() const = 0;

  /// Throws if the host cannot provide an HTTP session.
  virtual std::shared_ptr<transfer::TransferEngine> getTransferEngine() = 0;

 protected:
  ~PipelineContext() = default;
};

}  // namespace velmora
