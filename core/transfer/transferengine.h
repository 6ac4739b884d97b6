#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "core/http/request.h"
#include "core/transfer/transferresponder.h"

namespace velmora::transfer {

/// Has the host's HTTP callbacks send our requests. Thread-safe; accepts requests when built.
///
/// Results are `HttpErrorCode`s. A call that needs a callback which the host has not registered
/// throws `ErrorCode::http_callback_not_set`.
class TransferEngine {
 public:
  using ErrorHandler = std::function<void(std::error_code error, const std::string& message)>;

  /// Opens a session with the host, or throws `ErrorCode::http_session_creation_failed`.
  static std::shared_ptr<TransferEngine> create();

  virtual ~TransferEngine() = default;

  /// Hands a request to the host, which writes `requestId` and may run the request to its end
  /// before this returns. Gives `HttpErrorCode::offline` while the engine is stopped.
  virtual std::error_code send(http::Verb verb, const std::string& url,
                               std::shared_ptr<TransferResponder> responder,
                               std::uint32_t& requestId) = 0;

  /// Asks the host to cancel. The request still ends through its responder.
  virtual std::error_code cancel(std::uint32_t requestId) = 0;

  virtual void start() = 0;

  /// Refuses further requests, and blocks until every `send` in progress has returned. Never call
  /// it from a responder or from the error handler.
  virtual void stop() = 0;

  /// `handler` hears of each request that the host refused or ended with an error, on the thread
  /// on which the host said so.
  virtual void setErrorHandler(ErrorHandler handler) = 0;
};

}  // namespace velmora::transfer
