#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "core/transfer/transferengine.h"
#include "core/utils/mutex.h"

namespace velmora {

/// Whether the host allows requests, and the one transfer engine, which runs exactly while it
/// does. Offline at first. Thread-safe.
class OnlineMode {
 public:
  explicit OnlineMode(transfer::TransferEngine::ErrorHandler errorHandler)
      : errorHandler_(std::move(errorHandler)) {}

  bool isOnline() const { return onlineFlag_; }

  void online();

  /// Waits for the sends in progress, and holds up nothing meanwhile but another switch.
  void offline();

  /// The first call creates the engine. If that throws, the next call tries again.
  std::shared_ptr<transfer::TransferEngine> getTransferEngine();

 private:
  const transfer::TransferEngine::ErrorHandler errorHandler_;

  // Either is taken before `mutex_`.
  Mutex switchMutex_;    ///< Keeps `online` and `offline` apart.
  Mutex creationMutex_;  ///< Held while the host opens its HTTP session.

  /// Guards the writing of the flag, and of the engine together with `creationMutex_`. So a switch
  /// either finds the engine, or the engine is born in the new state.
  Mutex mutex_;
  std::atomic<bool> onlineFlag_ = false;
  std::shared_ptr<transfer::TransferEngine> transferEngine_;
};

}  // namespace velmora
