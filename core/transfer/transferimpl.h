#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/http/request.h"
#include "core/transfer/transferengine.h"
#include "core/transfer/transferrequest.h"
#include "core/transfer/transferresponder.h"
#include "core/transfer/transferresponsedata.h"
#include "core/utils/mutex.h"

namespace velmora::transfer {

/// Serves a request to the host's hooks, and turns what they report into the callbacks of a
/// `TransferRequest`. Must be owned by a `std::shared_ptr`, which the engine shares for a while.
class TransferImpl : public TransferRequest,
                     public TransferResponder,
                     public std::enable_shared_from_this<TransferImpl> {
 public:
  TransferImpl(http::Request request, std::weak_ptr<TransferEngine> engine);

  std::error_code perform() override;
  void cancel() override;
  void setCompletionCallback(ResponseCallback callback) override;
  void setErrorCallback(ResponseCallback callback) override;
  void setCancelCallback(CancelCallback callback) override;
  void setStatusLineCallback(StatusLineCallback callback) override;
  void setHeadersCallback(HeadersCallback callback) override;
  void setBodyCallback(BodyCallback callback) override;

  void onCompletion() override;
  void onCancellation() override;
  void onError(std::error_code error, const std::string& message) override;
  void onAddHeaders(http::Headers& headers) override;
  void onRequestBodyContentLength(std::uint64_t& length) override;
  void onRequestBody(std::uint64_t offset, std::span<char> buffer, std::uint64_t& length) override;
  void onStatusLine(const std::string& version, int status, const std::string& reason) override;
  void onResponseHeaders(const http::Headers& headers) override;
  void onResponseBody(std::uint64_t offset, std::string_view chunk) override;

 private:
  using Clock = std::chrono::steady_clock;

  template <typename Value>
  Value load(const Value& member) const;
  template <typename Value>
  void store(Value& member, Value value);

  /// Runs `work` unless the transfer has completed. A cancellation meanwhile waits for its end.
  template <typename Work>
  void runHook(const Work& work);
  void endHook() noexcept;

  /// True if the caller has completed the transfer, and is to call the matching callback now.
  bool setCompleted(bool isCancellation);
  bool isCompleted() const { return load(completed_); }

  void cancelWithHost();
  void performCancel();
  void onErrorCompleted(const TransferResponse& response);
  TransferResponse makeResponse(std::error_code error, int status);

  std::uint32_t requestId() const;
  void doLogMessage(const char* outcome) const;
  void logCurrentException(const char* separator = ";") const;

  const std::weak_ptr<TransferEngine> engine_;
  const http::Request request_;

  std::atomic<bool> cancelRequested_ = false;
  std::atomic<bool> scheduled_ = false;

  /// The host writes `idFromHost_` at some time during the send call, so only the sending thread
  /// may read it. The others see `requestId_`, which is 0 until that call has returned.
  std::uint32_t idFromHost_ = 0;
  std::atomic<std::thread::id> sender_;
  std::atomic<std::uint32_t> requestId_ = 0;

  /// Touched by hooks alone, which come one at a time.
  http::Headers responseHeaders_;
  TransferResponseData responseData_;

  /// Guards the members below.
  mutable Mutex mutex_;
  bool completed_ = false;
  bool deferredCancel_ = false;
  int outstandingHooks_ = 0;
  int status_ = 0;
  std::string reason_;
  std::optional<Clock::time_point> startTime_;
  ResponseCallback completionCallback_;
  ResponseCallback errorCallback_;
  CancelCallback cancelCallback_;
  StatusLineCallback statusLineCallback_;
  HeadersCallback headersCallback_;
  BodyCallback bodyCallback_;
};

}  // namespace velmora::transfer
