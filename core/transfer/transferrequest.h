#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

#include "core/http/headers.h"
#include "core/http/status.h"

namespace velmora::transfer {

/// How a transfer ended.
struct TransferResponse {
  /// 0 after an error.
  int status = 0;
  std::string reason;
  std::string errorMessage;
  /// What no body callback has taken.
  std::string body;
  http::Headers headers;
  std::error_code error;
};

/// The executor's view of a single HTTP exchange. Thread-safe.
///
/// It completes once, and then calls its completion, error or cancel callback, and no other ever
/// again. No lock is held while a callback runs.
class TransferRequest {
 public:
  using ResponseCallback = std::function<void(const TransferResponse&)>;
  using CancelCallback = std::function<void()>;
  using StatusLineCallback =
      std::function<void(const std::string& version, http::Status, const std::string& reason)>;
  using HeadersCallback = std::function<void(const http::Headers&)>;
  /// Takes the chunks in the order of their positions, without a gap.
  using BodyCallback = std::function<void(std::uint64_t position, const std::string& chunk)>;

  virtual ~TransferRequest() = default;

  /// Hands the request to the engine, or gives the reason why that failed. The host may run the
  /// request to its end before this returns. Throws what the engine throws.
  [[nodiscard]] virtual std::error_code perform() = 0;

  /// Completes the transfer as cancelled, unless the host insists on running it to its end. If a
  /// hook is running, the cancel callback follows on that hook's thread.
  virtual void cancel() = 0;

  virtual void setCompletionCallback(ResponseCallback callback) = 0;
  virtual void setErrorCallback(ResponseCallback callback) = 0;
  virtual void setCancelCallback(CancelCallback callback) = 0;
  virtual void setStatusLineCallback(StatusLineCallback callback) = 0;
  virtual void setHeadersCallback(HeadersCallback callback) = 0;
  virtual void setBodyCallback(BodyCallback callback) = 0;
};

}  // namespace velmora::transfer
