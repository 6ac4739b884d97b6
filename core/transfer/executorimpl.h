#pragma once

#include <memory>

#include "core/transfer/executor.h"
#include "core/transfer/transferengine.h"

namespace velmora::transfer {

/// Runs each request as a transfer on one engine.
class ExecutorImpl : public Executor {
 public:
  explicit ExecutorImpl(std::shared_ptr<TransferEngine> engine);

  std::shared_ptr<RequestContext> createContext(http::Request request) override;
  void execute(const std::shared_ptr<RequestContext>& context, http::Responder& responder) override;

 private:
  std::shared_ptr<TransferEngine> engine_;
};

}  // namespace velmora::transfer
