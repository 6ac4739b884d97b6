#include "core/transfer/requesthandle.h"

#include <utility>

#include "core/transfer/requestcontext.h"
#include "core/types/errors.h"

namespace velmora::transfer {

RequestHandle::~RequestHandle() { cancel(); }

void RequestHandle::setContext(std::shared_ptr<RequestContext> context) {
  context_ = std::move(context);
}

void RequestHandle::setResponder(std::unique_ptr<http::Responder> responder) {
  responder_ = std::move(responder);
}

void RequestHandle::setResponse(http::Response response) {
  const std::lock_guard lock(mutex_);
  response_ = std::move(response);
}

void RequestHandle::cancel() {
  // A copy, since the handler may let go of this handle when it hears of the cancellation.
  if (const auto context = context_) context->stop();
}

http::Response RequestHandle::wait() {
  if (context_) context_->waitForCompletion();
  const std::lock_guard lock(mutex_);
  return response_.value_or(http::Response{.error = HttpErrorCode::cancelled});
}

}  // namespace velmora::transfer
