#pragma once

#include <memory>
#include <optional>

#include "core/http/responder.h"
#include "core/http/response.h"
#include "core/utils/mutex.h"

namespace velmora::transfer {

class RequestContext;

/// A caller's hold on a request; letting go of it cancels the request. Thread-safe once it has its
/// context and its responder.
///
/// `cancel` and the destructor wait for a handler that runs on another thread, so neither may be
/// called with a lock that the handler needs.
class RequestHandle {
 public:
  ~RequestHandle();

  void setContext(std::shared_ptr<RequestContext> context);
  void setResponder(std::unique_ptr<http::Responder> responder);
  void setResponse(http::Response response);

  /// Stops the request. If the host agrees, the handler hears `HttpErrorCode::cancelled` before
  /// this returns; either way it is not called afterwards.
  void cancel();

  /// Blocks until the handler has returned or the request has been stopped, and gives the outcome:
  /// `HttpErrorCode::cancelled` if there was none. Never call it from the handler.
  http::Response wait();

 private:
  std::shared_ptr<RequestContext> context_;
  std::unique_ptr<http::Responder> responder_;

  Mutex mutex_;
  std::optional<http::Response> response_;  // Guarded by mutex_.
};

}  // namespace velmora::transfer
