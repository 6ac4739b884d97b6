#pragma once

#include <atomic>
#include <memory>

namespace velmora {

/// The right to send from a store, which one batch or one flush has at a time. Thread-safe.
class SendPath {
  struct Release {
    std::shared_ptr<std::atomic<bool>> keepAlive;
    void operator()(std::atomic<bool>* flushing) const { *flushing = false; }
  };

 public:
  /// Frees the path when it is reset or destroyed, so a task that is dropped cannot keep it. May
  /// outlive the path.
  using Claim = std::unique_ptr<std::atomic<bool>, Release>;

  bool isFree() const { return !*flushing_; }

  /// Empty if the path is taken.
  Claim tryClaim() {
    if (flushing_->exchange(true)) return {};
    return {flushing_.get(), Release{flushing_}};
  }

 private:
  const std::shared_ptr<std::atomic<bool>> flushing_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace velmora
