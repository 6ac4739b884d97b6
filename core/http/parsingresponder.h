#pragma once

#include <functional>
#include <memory>
#include <system_error>
#include <utility>

#include "core/http/responder.h"
#include "core/json/parser.h"

namespace velmora::http {
namespace detail {

/// Feeds the body of a 2xx response to `parser`. Gives the reason if that yields no value.
std::error_code parseResponse(const Response& response, std::shared_ptr<JsonParser> parser);

}  // namespace detail

/// Reads a successful response as JSON, with a `Parser` that is made from a `Value*`. Calls one of
/// its callbacks, which may destroy it.
template <typename Value, typename Parser>
class JsonResponder : public CollectingResponder {
 public:
  using OnSuccess = std::function<void(const Value&, const Response&)>;
  /// The response carries the error too. It is `HttpErrorCode::unknown` for a status that tells of
  /// neither success nor failure.
  using OnFailure = std::function<void(std::error_code, const Response&)>;

  JsonResponder(OnSuccess onSuccess, OnFailure onFailure)
      : onSuccess_(std::move(onSuccess)), onFailure_(std::move(onFailure)) {}

  void onCompletion() override {
    Response response = takeResponse();
    Value value{};
    if (const auto error = detail::parseResponse(response, std::make_shared<Parser>(&value))) {
      fail(error, std::move(response));
    } else {
      std::exchange(onSuccess_, nullptr)(value, response);
    }
  }

  void onError(std::error_code error) override { fail(error, takeResponse()); }

 private:
  void fail(std::error_code error, Response response) {
    response.setError(error);
    std::exchange(onFailure_, nullptr)(error, response);
  }

  OnSuccess onSuccess_;
  OnFailure onFailure_;
};

}  // namespace velmora::http
