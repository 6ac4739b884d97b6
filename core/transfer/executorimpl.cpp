#include "core/transfer/executorimpl.h"

#include <utility>

#include "core/logging/log.h"
#include "core/transfer/requestcontext.h"
#include "core/transfer/transferimpl.h"
#include "core/types/errors.h"

namespace velmora::transfer {
namespace {

using Kind = RequestContext::CallbackGuard::Kind;

constexpr char kTag[] = "http";

/// `call`, for as long as the context lives and admits it.
template <typename Call>
auto guarded(std::weak_ptr<RequestContext> weakContext, Kind kind, Call call) {
  return [weakContext = std::move(weakContext), kind, call](const auto&... arguments) {
    const auto context = weakContext.lock();
    if (!context) return;
    const RequestContext::CallbackGuard guard(*context, kind);
    if (guard.admitted()) call(arguments...);
  };
}

void connect(const std::shared_ptr<RequestContext>& context, http::Responder& responder) {
  const auto progress = [&](auto call) { return guarded(context, Kind::Progress, call); };
  const auto outcome = [&](auto call) { return guarded(context, Kind::Outcome, call); };

  TransferRequest& transfer = context->transfer();
  transfer.setStatusLineCallback(
      progress([&responder](const std::string& /*version*/, http::Status status,
                            const std::string& /*reason*/) { responder.onStatus(status); }));
  transfer.setHeadersCallback(
      progress([&responder](const http::Headers& headers) { responder.onHeaders(headers); }));
  transfer.setBodyCallback(progress([&responder](std::uint64_t position, const std::string& chunk) {
    responder.onBody(position, chunk);
  }));
  transfer.setCompletionCallback(
      outcome([&responder](const TransferResponse& /*response*/) { responder.onCompletion(); }));
  transfer.setErrorCallback(outcome(
      [&responder](const TransferResponse& response) { responder.onError(response.error); }));
  transfer.setCancelCallback(
      outcome([&responder] { responder.onError(HttpErrorCode::cancelled); }));
}

}  // namespace

ExecutorImpl::ExecutorImpl(std::shared_ptr<TransferEngine> engine) : engine_(std::move(engine)) {}

std::shared_ptr<RequestContext> ExecutorImpl::createContext(http::Request request) {
  VELMORA_LOG(Info, kTag) << "Request: " << request.verb << " " << request.url;
  return std::make_shared<RequestContext>(
      std::make_shared<TransferImpl>(std::move(request), engine_));
}

void ExecutorImpl::execute(const std::shared_ptr<RequestContext>& context,
                           http::Responder& responder) {
  connect(context, responder);
  const std::error_code error = context->transfer().perform();
  if (!error) return;

  VELMORA_LOG(Error, kTag) << "Request failed synchronously!";
  // The host may have completed the request all the same, and a responder hears of one outcome.
  const RequestContext::CallbackGuard guard(*context, Kind::Outcome);
  if (guard.admitted()) responder.onError(error);
}

}  // namespace velmora::transfer
