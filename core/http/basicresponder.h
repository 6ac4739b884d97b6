#pragma once

#include <functional>
#include <system_error>
#include <utility>

#include "core/http/responder.h"

namespace velmora::http {

/// Hands over the response as it came. Calls one of its callbacks, which may destroy it.
class BasicResponder : public CollectingResponder {
 public:
  /// Takes every complete response, also one whose status is an error.
  using OnSuccess = std::function<void(const Response&)>;
  using OnFailure = std::function<void(std::error_code)>;

  BasicResponder(OnSuccess onSuccess, OnFailure onFailure)
      : onSuccess_(std::move(onSuccess)), onFailure_(std::move(onFailure)) {}

  void onCompletion() override { std::exchange(onSuccess_, nullptr)(takeResponse()); }
  void onError(std::error_code error) override { std::exchange(onFailure_, nullptr)(error); }

 private:
  OnSuccess onSuccess_;
  OnFailure onFailure_;
};

}  // namespace velmora::http
