#include "core/transfer/hook/transferengineimpl.h"

#include <chrono>
#include <utility>

#include "core/logging/log.h"
#include "core/transfer/hook/registry.h"
#include "core/types/errors.h"
#include "core/utils/asynchelper.h"
#include "core/utils/scopeexit.h"

namespace velmora::transfer {
namespace {

constexpr char kTag[] = "transfer";
constexpr int kSendFlag = 2;
constexpr std::chrono::milliseconds kStopPollPeriod{1};

template <typename Callback>
Callback require(const std::atomic<Callback>& registered, const char* complaint) {
  if (const Callback callback = registered.load()) return callback;
  throw makeVelmoraError(ErrorCode::http_callback_not_set, complaint);
}

velmora_http_verb toVelmoraVerb(http::Verb verb) {
  switch (verb) {
    case http::Verb::Get:
      return VELMORA_HTTP_GET;
    case http::Verb::Post:
      return VELMORA_HTTP_POST;
  }
  VELMORA_LOG(Error, kTag) << "Unrecognized HTTP verb " << verb;
  return VELMORA_HTTP_GET;
}

}  // namespace

std::shared_ptr<TransferEngine> TransferEngine::create() {
  return std::make_shared<TransferEngineImpl>(newHttpSession());
}

velmora_http_session newHttpSession() {
  const auto newSession = require(hostCallbacks.newSession, "http new session callback not set");
  if (const velmora_http_session session = newSession()) return session;
  throw makeVelmoraError(ErrorCode::http_session_creation_failed, "failed to create http session");
}

TransferEngineImpl::TransferEngineImpl(velmora_http_session session) : session_(session) {
  VELMORA_LOG(Trace, kTag) << "In TransferEngineImpl";
}

TransferEngineImpl::~TransferEngineImpl() {
  VELMORA_LOG(Trace, kTag) << "In ~TransferEngineImpl";
  if (const auto deleteSession = hostCallbacks.deleteSession.load()) {
    deleteSession(session_);
  } else {
    VELMORA_LOG(Warn, kTag) << "http delete session callback not set";
  }
}

std::error_code TransferEngineImpl::send(http::Verb verb, const std::string& url,
                                         std::shared_ptr<TransferResponder> responder,
                                         std::uint32_t& requestId) {
  // Counted before the flag is read, so that `stop` waits for every call that saw it set.
  ++activeSends_;
  const ScopeExit leave([this] { --activeSends_; });
  if (!accepting_) return HttpErrorCode::offline;

  const auto sendRequest = require(hostCallbacks.sendRequest, "http send request callback not set");
  auto context = std::make_unique<HookContext>(HookContext{this, std::move(responder)});
  const std::error_code result = HttpErrorCode{sendRequest(
      session_, toVelmoraVerb(verb), url.c_str(), kSendFlag, context.get(), &requestId)};
  if (result) {
    reportError(result, "failed to send request");
    return result;
  }

  const std::lock_guard lock(mutex_);
  if (!context->completedEarly) inFlight_.emplace(context.get(), std::move(context));
  return result;
}

std::error_code TransferEngineImpl::cancel(std::uint32_t requestId) {
  const auto cancelRequest =
      require(hostCallbacks.cancelRequest, "http cancel request callback not set");
  return HttpErrorCode{cancelRequest(session_, requestId)};
}

void TransferEngineImpl::start() { accepting_ = true; }

void TransferEngineImpl::stop() {
  accepting_ = false;
  waitFor([this] { return activeSends_ == 0; }, "active send calls", kStopPollPeriod);
}

void TransferEngineImpl::setErrorHandler(ErrorHandler handler) {
  const std::lock_guard lock(mutex_);
  errorHandler_.swap(handler);
}

HookContext* TransferEngineImpl::validateContext(velmora_http_session session, void* context) {
  auto* const request = static_cast<HookContext*>(context);
  if (!request) {
    VELMORA_LOG(Error, kTag) << "No context!";
  } else if (!request->engine) {
    VELMORA_LOG(Error, kTag) << "No TransferEngineImpl in context";
  } else if (request->engine->session_ != session) {
    VELMORA_LOG(Error, kTag) << "Mismatch in session";
  } else {
    return request;
  }
  return nullptr;
}

void TransferEngineImpl::completionHandler(HookContext& context, int status,
                                           const std::string& message) {
  const ScopeExit finish([&] { release(context); });
  const std::error_code error = HttpErrorCode{status};
  if (!error) {
    context.responder->onCompletion();
  } else if (error == HttpErrorCode::cancelled) {
    context.responder->onCancellation();
  } else {
    context.responder->onError(error, message);
    reportError(error, message);
  }
}

void TransferEngineImpl::release(HookContext& context) {
  // Declared first, so that the responder goes after the lock.
  decltype(inFlight_)::node_type entry;
  const std::lock_guard lock(mutex_);
  entry = inFlight_.extract(&context);
  if (!entry) context.completedEarly = true;
}

void TransferEngineImpl::reportError(std::error_code error, const std::string& message) {
  std::unique_lock lock(mutex_);
  const ErrorHandler handler = errorHandler_;
  lock.unlock();
  if (handler) handler(error, message);
}

}  // namespace velmora::transfer
