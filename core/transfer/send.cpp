#include "core/transfer/send.h"

#include "core/http/basicresponder.h"

namespace velmora::transfer {

std::shared_ptr<RequestHandle> send(Executor& executor, http::Request request,
                                    ResponseHandler handler) {
  auto handle = std::make_shared<RequestHandle>();
  const auto deliver = [weakHandle = std::weak_ptr(handle),
                        handler = std::move(handler)](const http::Response& response) {
    const auto owner = weakHandle.lock();
    if (!owner) return;
    owner->setResponse(response);
    if (handler) handler(response);
  };
  const auto fail = [deliver](std::error_code error) { deliver({.error = error}); };
  detail::start(executor, std::move(request), *handle,
                std::make_unique<http::BasicResponder>(deliver, fail));
  return handle;
}

void detail::start(Executor& executor, http::Request request, RequestHandle& handle,
                   std::unique_ptr<http::Responder> responder) {
  http::Responder& receiver = *responder;
  handle.setResponder(std::move(responder));
  const auto context = executor.createContext(std::move(request));
  handle.setContext(context);
  executor.execute(context, receiver);
}

}  // namespace velmora::transfer
