#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "core/http/headers.h"

namespace velmora::transfer {

/// Receives the hooks of one request from the transfer engine, one at a time. The last is
/// `onCompletion`, `onCancellation` or `onError`.
class TransferResponder {
 public:
  virtual ~TransferResponder() = default;

  virtual void onCompletion() = 0;
  virtual void onCancellation() = 0;
  virtual void onError(std::error_code error, const std::string& message) = 0;

  virtual void onAddHeaders(http::Headers& headers) = 0;
  virtual void onRequestBodyContentLength(std::uint64_t& length) = 0;

  /// Fills `buffer` with the body from `offset` on, as far as it goes, and writes the `length`.
  virtual void onRequestBody(std::uint64_t offset, std::span<char> buffer,
                             std::uint64_t& length) = 0;

  virtual void onStatusLine(const std::string& version, int status, const std::string& reason) = 0;
  virtual void onResponseHeaders(const http::Headers& headers) = 0;
  virtual void onResponseBody(std::uint64_t offset, std::string_view chunk) = 0;
};

}  // namespace velmora::transfer
