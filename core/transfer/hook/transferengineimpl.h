#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "core/transfer/hook/callbacks.h"
#include "core/transfer/transferengine.h"
#include "core/utils/mutex.h"

namespace velmora::transfer {

class TransferEngineImpl;

/// What the host holds of a request: the `context` of its hooks.
struct HookContext {
  TransferEngineImpl* engine = nullptr;
  std::shared_ptr<TransferResponder> responder;
  /// The completion came before the send callback had returned. Guarded by the engine's mutex.
  bool completedEarly = false;
};

/// Asks the host for a session; throws as `TransferEngine::create` does.
velmora_http_session newHttpSession();

class TransferEngineImpl : public TransferEngine {
 public:
  /// Takes over `session`.
  explicit TransferEngineImpl(velmora_http_session session);

  /// Lets go of the responders of requests still in flight, without a word to them.
  ~TransferEngineImpl() override;

  std::error_code send(http::Verb verb, const std::string& url,
                       std::shared_ptr<TransferResponder> responder,
                       std::uint32_t& requestId) override;
  std::error_code cancel(std::uint32_t requestId) override;
  void start() override;
  void stop() override;
  void setErrorHandler(ErrorHandler handler) override;

  /// The request that the arguments of a hook stand for. Logs and gives null if there is none.
  static HookContext* validateContext(velmora_http_session session, void* context);

  /// Tells the responder how its request ended, and the error handler if it failed. `context` is
  /// gone afterwards, also if one of them throws.
  void completionHandler(HookContext& context, int status, const std::string& message);

 private:
  /// Destroys the context of a completed request, or leaves that to the `send` that still has it.
  void release(HookContext& context);
  void reportError(std::error_code error, const std::string& message);

  const velmora_http_session session_;
  std::atomic<bool> accepting_ = true;
  std::atomic<int> activeSends_ = 0;

  /// Guards the members below. Never held over a call of the host, a responder or the handler.
  Mutex mutex_;
  ErrorHandler errorHandler_;
  /// By address: under the host's id, one that it repeats would evict a request still in flight.
  std::map<const HookContext*, std::unique_ptr<HookContext>> inFlight_;
};

}  // namespace velmora::transfer
