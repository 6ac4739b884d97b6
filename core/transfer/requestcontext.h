#pragma once

#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include "core/transfer/transferrequest.h"
#include "core/utils/mutex.h"

namespace velmora::transfer {

/// The gate between a transfer and its responder. It knows when the outcome has passed, and can be
/// shut before that. Thread-safe.
class RequestContext {
 public:
  /// Brackets one call of the responder, which may only be made if the guard admits it.
  class CallbackGuard {
   public:
    enum class Kind {
      Progress,
      Outcome,  ///< No call is admitted after this one, and its end makes the request done.
    };

    CallbackGuard(RequestContext& context, Kind kind);
    ~CallbackGuard();

    CallbackGuard(const CallbackGuard&) = delete;
    CallbackGuard& operator=(const CallbackGuard&) = delete;

    bool admitted() const { return admitted_; }

   private:
    RequestContext& context_;
    const Kind kind_;
    bool admitted_ = false;
  };

  explicit RequestContext(std::shared_ptr<TransferRequest> transfer);

  TransferRequest& transfer() const { return *transfer_; }

  /// Cancels the transfer unless it is done. Once this has returned no other thread is inside the
  /// responder, and none will enter it. May be called from within the responder.
  void stop();

  /// Blocks until the responder has dealt with the outcome, or the request has been stopped.
  void waitForCompletion();

 private:
  bool isDone();
  void cutOffResponder();

  const std::shared_ptr<TransferRequest> transfer_;

  /// Guards the members below. Never held while the responder runs.
  Mutex mutex_;
  std::condition_variable_any changed_;
  bool admitting_ = true;
  bool done_ = false;
  /// The thread of each call that is inside the responder now.
  std::vector<std::thread::id> activeCallbacks_;
};

}  // namespace velmora::transfer
