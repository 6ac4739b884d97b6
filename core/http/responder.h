#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/http/headers.h"
#include "core/http/response.h"
#include "core/http/status.h"

namespace velmora::http {

/// Receives the results of one request, one call at a time: status, headers and body as far as
/// they come, and then either `onCompletion` or `onError`.
class Responder {
 public:
  virtual ~Responder() = default;

  virtual void onStatus(Status status) = 0;
  virtual void onHeaders(const Headers& headers) = 0;
  virtual void onBody(std::uint64_t offset, std::string_view chunk) = 0;

  /// The response is complete, whatever its status.
  virtual void onCompletion() = 0;

  /// The transfer failed or was cancelled.
  virtual void onError(std::error_code error) = 0;
};

/// Puts the pieces of a response together.
class CollectingResponder : public Responder {
 public:
  void onStatus(Status status) override { response_.setStatus(static_cast<int>(status)); }
  void onHeaders(const Headers& headers) override { response_.addHeaders(headers); }
  void onBody(std::uint64_t offset, std::string_view chunk) override {
    response_.addBodyChunk(offset, chunk);
  }

 protected:
  Response takeResponse() { return std::move(response_); }

 private:
  Response response_;
};

}  // namespace velmora::http
