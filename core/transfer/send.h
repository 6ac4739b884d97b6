#pragma once

#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include "core/http/parsingresponder.h"
#include "core/http/request.h"
#include "core/http/response.h"
#include "core/transfer/executor.h"
#include "core/transfer/requesthandle.h"

// How components send a request:
//
//   ExecutorImpl executor(engine);
//   handle_ = send(executor, std::move(request), [this](const http::Response& response) { ... });
//
// The handler hears the outcome once, unless the handle is gone by then. It runs on the thread on
// which the request ends: with a synchronous host that is the caller's, before `send` has returned
// the handle. If the host has registered no send callback, `send` throws and calls no handler.

namespace velmora::transfer {

using ResponseHandler = std::function<void(const http::Response&)>;

/// After a failed or cancelled transfer the response has status 0 and an `HttpErrorCode`. A status
/// outside 400 to 599 comes without an error, a redirection too.
[[nodiscard]] std::shared_ptr<RequestHandle> send(Executor& executor, http::Request request,
                                                  ResponseHandler handler = {});

namespace detail {

void start(Executor& executor, http::Request request, RequestHandle& handle,
           std::unique_ptr<http::Responder> responder);

}  // namespace detail

/// Asks for a JSON document, which a `Parser` reads into a `Value`. Unless the status is 2xx and
/// the body could be read, the response carries an error and the value is a default one.
template <typename Value, typename Parser>
[[nodiscard]] std::shared_ptr<RequestHandle> send(
    Executor& executor, http::Request request,
    std::function<void(const Value&, const http::Response&)> handler) {
  auto handle = std::make_shared<RequestHandle>();
  const auto deliver = [weakHandle = std::weak_ptr(handle), handler = std::move(handler)](
                           const Value& value, const http::Response& response) {
    const auto owner = weakHandle.lock();
    if (!owner) return;
    owner->setResponse(response);
    handler(value, response);
  };
  const auto fail = [deliver](std::error_code /*error*/, const http::Response& response) {
    deliver(Value(), response);
  };
  detail::start(executor, std::move(request), *handle,
                std::make_unique<http::JsonResponder<Value, Parser>>(deliver, fail));
  return handle;
}

}  // namespace velmora::transfer
