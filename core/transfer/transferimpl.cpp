#include "core/transfer/transferimpl.h"

#include <cstddef>
#include <exception>
#include <utility>

#include "core/logging/log.h"
#include "core/types/errors.h"
#include "core/utils/scopeexit.h"

namespace velmora::transfer {
namespace {

constexpr char kTag[] = "transfer";

}  // namespace

TransferImpl::TransferImpl(http::Request request, std::weak_ptr<TransferEngine> engine)
    : engine_(std::move(engine)), request_(std::move(request)) {}

template <typename Value>
Value TransferImpl::load(const Value& member) const {
  const std::lock_guard lock(mutex_);
  return member;
}

template <typename Value>
void TransferImpl::store(Value& member, Value value) {
  const std::lock_guard lock(mutex_);
  std::swap(member, value);
}

void TransferImpl::setCompletionCallback(ResponseCallback callback) {
  store(completionCallback_, std::move(callback));
}

void TransferImpl::setErrorCallback(ResponseCallback callback) {
  store(errorCallback_, std::move(callback));
}

void TransferImpl::setCancelCallback(CancelCallback callback) {
  store(cancelCallback_, std::move(callback));
}

void TransferImpl::setStatusLineCallback(StatusLineCallback callback) {
  store(statusLineCallback_, std::move(callback));
}

void TransferImpl::setHeadersCallback(HeadersCallback callback) {
  store(headersCallback_, std::move(callback));
}

void TransferImpl::setBodyCallback(BodyCallback callback) {
  store(bodyCallback_, std::move(callback));
}

std::error_code TransferImpl::perform() {
  std::error_code error = HttpErrorCode::unknown;
  if (const auto engine = engine_.lock()) {
    sender_ = std::this_thread::get_id();
    error = engine->send(request_.verb, request_.url, shared_from_this(), idFromHost_);
    requestId_ = idFromHost_;
    if (!error && idFromHost_ == 0) error = HttpErrorCode::unknown;
  }
  VELMORA_LOG(Info, kTag) << "Perform request=" << requestId() << " scheduled=" << !error;
  scheduled_ = !error;
  return error;
}

void TransferImpl::cancel() {
  VELMORA_LOG_SCOPE(Info, kTag, "Cancelling request=" << requestId());
  try {
    if (isCompleted() || cancelRequested_.exchange(true)) return;
    if (scheduled_) {
      cancelWithHost();
    } else {
      onCancellation();
    }
  } catch (...) {
    logCurrentException();
  }
}

void TransferImpl::cancelWithHost() {
  const auto engine = engine_.lock();
  if (!engine) return;

  const std::error_code result = engine->cancel(requestId());
  VELMORA_LOG(Info, kTag) << "Cancellation returned rc=" << result << " request=" << requestId();
  const HttpErrorCode answer{result.value()};
  if (answer == HttpErrorCode::cancel_ignored) return;
  if (answer == HttpErrorCode::invalid_input) {
    if (isCompleted()) return;
    VELMORA_LOG(Warn, kTag) << "Cancellation rejected; no completion callback received; request="
                            << requestId();
  }
  onCancellation();
}

template <typename Work>
void TransferImpl::runHook(const Work& work) {
  {
    const std::lock_guard lock(mutex_);
    if (completed_) return;
    ++outstandingHooks_;
  }
  const ScopeExit leave([this] { endHook(); });
  work();
}

void TransferImpl::endHook() noexcept {
  {
    const std::lock_guard lock(mutex_);
    if (--outstandingHooks_ > 0 || !deferredCancel_) return;
  }
  try {
    performCancel();
  } catch (...) {
    logCurrentException();
  }
}

void TransferImpl::onAddHeaders(http::Headers& headers) {
  if (!load(startTime_)) store(startTime_, {Clock::now()});
  runHook([&] { headers = request_.headers; });
}

void TransferImpl::onRequestBodyContentLength(std::uint64_t& length) {
  runHook([&] { length = request_.body.size(); });
}

void TransferImpl::onRequestBody(std::uint64_t offset, std::span<char> buffer,
                                 std::uint64_t& length) {
  runHook([&] {
    const std::string& body = request_.body;
    length = offset < body.size()
                 ? body.copy(buffer.data(), buffer.size(), static_cast<std::size_t>(offset))
                 : 0;
  });
}

void TransferImpl::onStatusLine(const std::string& version, int status, const std::string& reason) {
  runHook([&] {
    store(status_, status);
    store(reason_, reason);
    if (const auto callback = load(statusLineCallback_)) {
      callback(version, http::Status{status}, reason);
    }
  });
}

void TransferImpl::onResponseHeaders(const http::Headers& headers) {
  runHook([&] {
    responseHeaders_ = headers;
    if (const auto callback = load(headersCallback_)) callback(headers);
  });
}

void TransferImpl::onResponseBody(std::uint64_t offset, std::string_view chunk) {
  runHook([&] {
    responseData_.push(offset, std::string(chunk));
    // Read anew for each chunk, since a completion clears it.
    while (const auto callback = load(bodyCallback_)) {
      const std::uint64_t position = responseData_.nextPosition();
      const std::string next = responseData_.pop();
      if (next.empty()) break;
      callback(position, next);
    }
  });
}

bool TransferImpl::setCompleted(bool isCancellation) {
  {
    const std::lock_guard lock(mutex_);
    if (std::exchange(completed_, true)) return false;
    headersCallback_ = nullptr;
    bodyCallback_ = nullptr;
    if (outstandingHooks_ == 0) return true;
    deferredCancel_ = isCancellation;
  }
  VELMORA_LOG(Warn, kTag) << "Deferring completion due to outstanding callbacks; isCancellation="
                          << isCancellation;
  return !isCancellation;
}

void TransferImpl::onCompletion() {
  doLogMessage("completed sucessfully");
  TransferResponse response;
  try {
    response = makeResponse({}, load(status_));
  } catch (...) {
    logCurrentException();
    response.error = HttpErrorCode::unknown;
    onErrorCompleted(response);
    return;
  }

  if (!setCompleted(false)) {
    VELMORA_LOG(Info, kTag) << "Normal-completion rejected; already completed; request="
                            << requestId();
    return;
  }
  VELMORA_LOG(Debug, kTag) << "Normal-completion accepted; request=" << requestId();
  if (const auto callback = load(completionCallback_)) callback(response);
}

void TransferImpl::onError(std::error_code error, const std::string& message) {
  doLogMessage("completed with error");
  VELMORA_LOG_SCOPE(Info, kTag,
                    "Error-completion errorCode=" << error << " errorMsg=" << message
                                                  << " request=" << requestId());
  try {
    if (isCompleted()) return;
    TransferResponse response = makeResponse(error, 0);
    response.errorMessage = message;
    onErrorCompleted(response);
  } catch (...) {
    logCurrentException();
  }
}

void TransferImpl::onErrorCompleted(const TransferResponse& response) {
  VELMORA_LOG_SCOPE(Trace, kTag, "Error-completion request=" << requestId());
  try {
    if (!setCompleted(false)) {
      VELMORA_LOG(Info, kTag) << "Error-completion rejected; already completed request="
                              << requestId();
      return;
    }
    VELMORA_LOG(Debug, kTag) << "Error-completion accepted request=" << requestId();
    if (const auto callback = load(errorCallback_)) callback(response);
  } catch (...) {
    logCurrentException("");
  }
}

void TransferImpl::onCancellation() {
  doLogMessage("is cancelled");
  if (!setCompleted(true)) {
    VELMORA_LOG(Info, kTag)
        << "Cancel-completion rejected; callbacks in progress or already completed; request="
        << requestId();
    return;
  }
  VELMORA_LOG(Debug, kTag) << "Cancel-completion accepted; request=" << requestId();
  performCancel();
}

void TransferImpl::performCancel() {
  VELMORA_LOG_SCOPE(Info, kTag, "Cancel callback; request=" << requestId());
  if (const auto callback = load(cancelCallback_)) callback();
}

TransferResponse TransferImpl::makeResponse(std::error_code error, int status) {
  return {.status = status,
          .reason = load(reason_),
          .errorMessage = {},
          .body = responseData_.takeAll(),
          .headers = responseHeaders_,
          .error = error};
}

std::uint32_t TransferImpl::requestId() const {
  return sender_.load() == std::this_thread::get_id() ? idFromHost_ : requestId_.load();
}

void TransferImpl::doLogMessage(const char* outcome) const {
  const auto latency = std::chrono::duration_cast<std::chrono::microseconds>(
      Clock::now() - load(startTime_).value_or(Clock::time_point()));
  VELMORA_LOG(Info, kTag) << "Request " << outcome << ". url=" << request_.url
                          << ", status=" << http::Status{load(status_)}
                          << ", reason=" << load(reason_) << ", verb=" << request_.verb
                          << ", latency=" << latency.count() << " microseconds";
}

void TransferImpl::logCurrentException(const char* separator) const {
  try {
    throw;
  } catch (const std::exception& error) {
    VELMORA_LOG(Error, kTag) << "Unexpected exception " << error.what() << separator
                             << " request=" << requestId();
  } catch (...) {
    VELMORA_LOG(Error, kTag) << "Unexpected exception" << separator << " request=" << requestId();
  }
}

}  // namespace velmora::transfer
