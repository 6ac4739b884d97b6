#pragma once

#include <memory>

#include "core/http/request.h"
#include "core/http/responder.h"

namespace velmora::transfer {

class RequestContext;

/// Runs requests. It need not outlive them. Components use it through `send`.
class Executor {
 public:
  virtual ~Executor() = default;

  virtual std::shared_ptr<RequestContext> createContext(http::Request request) = 0;

  /// Starts the request, which may end before this returns. `responder` must live until the
  /// context has been stopped or is done.
  virtual void execute(const std::shared_ptr<RequestContext>& context,
                       http::Responder& responder) = 0;
};

}  // namespace velmora::transfer
