#include "core/http/retryhandler.h"

#include <utility>

#include "core/http/status.h"
#include "core/logging/log.h"

namespace velmora::http {
namespace {

using std::chrono::milliseconds;

constexpr char kTag[] = "http";

constexpr Status kRetriableStatuses[] = {
    Status::RequestTimeout, Status::TooManyRequests,    Status::InternalServerError,
    Status::BadGateway,     Status::ServiceUnavailable, Status::GatewayTimeout,
};

}  // namespace

RetryHandler::RetryHandler(milliseconds defaultDelay, Wait wait)
    : defaultDelay_(defaultDelay),
      retriableErrors_(std::begin(kRetriableStatuses), std::end(kRetriableStatuses)),
      wait_(std::move(wait)) {}

void RetryHandler::addRetriableError(std::error_code error) { retriableErrors_.insert(error); }

bool RetryHandler::shouldRetry(const Response& response) {
  if (!response.error) return false;

  const milliseconds requested = response.getRetryAfter();
  if (!retriableErrors_.contains(response.error)) return false;

  if (!wait_(requested > milliseconds::zero() ? requested : defaultDelay_, attempt_)) {
    VELMORA_LOG(Info, kTag) << "Cancelled during wait before retry, erroring out";
    return false;
  }
  ++attempt_;
  return true;
}

}  // namespace velmora::http
