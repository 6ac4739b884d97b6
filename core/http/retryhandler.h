#pragma once

#include <chrono>
#include <functional>
#include <set>
#include <system_error>

#include "core/http/response.h"

namespace velmora::http {

/// Decides whether a failed request is tried again. It sets no limit to the attempts, and leaves
/// the waiting to its owner. Not thread-safe.
class RetryHandler {
 public:
  /// Arranges a retry after `delay`, or gives false. `attempt` counts the retries granted so far.
  using Wait = std::function<bool(std::chrono::milliseconds delay, unsigned attempt)>;

  /// To begin with, the statuses 408, 429, 500, 502, 503 and 504 are retriable.
  RetryHandler(std::chrono::milliseconds defaultDelay, Wait wait);

  void addRetriableError(std::error_code error);

  /// True if the error of `response` is retriable and the owner has arranged the retry. The delay
  /// is the one that the server asks for, else the default.
  bool shouldRetry(const Response& response);

 private:
  unsigned attempt_ = 0;
  std::chrono::milliseconds defaultDelay_;
  std::set<std::error_code> retriableErrors_;
  Wait wait_;
};

}  // namespace velmora::http
