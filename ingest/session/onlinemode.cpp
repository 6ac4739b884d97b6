#include "ingest/session/onlinemode.h"

#include <mutex>

namespace velmora {

void OnlineMode::online() {
  const std::lock_guard switching(switchMutex_);
  const std::lock_guard lock(mutex_);
  // The engine goes first, so that a line which sees the flag is not refused its request.
  if (transferEngine_) transferEngine_->start();
  onlineFlag_ = true;
}

void OnlineMode::offline() {
  const std::lock_guard switching(switchMutex_);
  std::unique_lock lock(mutex_);
  onlineFlag_ = false;
  const auto engine = transferEngine_;
  lock.unlock();

  if (engine) engine->stop();
}

std::shared_ptr<transfer::TransferEngine> OnlineMode::getTransferEngine() {
  const std::lock_guard creating(creationMutex_);
  if (transferEngine_) return transferEngine_;

  auto engine = transfer::TransferEngine::create();
  engine->setErrorHandler(errorHandler_);

  const std::lock_guard lock(mutex_);
  if (!onlineFlag_) engine->stop();
  transferEngine_ = engine;
  return engine;
}

}  // namespace velmora
