#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/logging/log.h"
#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"

namespace velmora {

/// Holds the current configuration of a component and fetches it anew every `config.ttl`.
/// Thread-safe. A fetch that throws leaves the configuration as it was, and ends the refreshing.
template <typename Record>
class ConfigProvider {
 public:
  using Config = Record;

  /// Called after each refresh, but not after the constructor's fetch. May be empty. It may read
  /// the configuration, but not start or stop the provider.
  using ChangedCallback = std::function<void()>;

  /// Never null. The snapshot stays as it is for as long as the caller keeps it.
  std::shared_ptr<const Config> getConfig() const {
    const std::lock_guard lock(mutex_);
    return config_;
  }

  /// Arms the first refresh. Does nothing on a provider that has been started.
  void start() {
    const std::lock_guard lock(controlMutex_);
    if (std::exchange(started_, true)) return;
    engine_.start();
    scheduleNextUpdate();
  }

  /// Drops the armed refresh, and waits for one that is running.
  void stop() {
    const std::lock_guard lock(controlMutex_);
    started_ = false;
    engine_.stop();
  }

 protected:
  /// How a provider speaks of itself in the log.
  struct Wording {
    const char* tag;
    std::string updateLine;
    std::string subject;
  };

  /// Fetches once. `apply` sees every configuration that has been taken over.
  ConfigProvider(Wording wording, std::function<Config()> fetch, ChangedCallback changed,
                 void (*apply)(const Config&) = nullptr)
      : wording_(std::move(wording)),
        fetchCallback_(std::move(fetch)),
        changedCallback_(std::move(changed)),
        apply_(apply) {
    fetchConfig();
  }

  ~ConfigProvider() = default;

  /// Refreshes at once, on the calling thread, and arms the next refresh a whole period later.
  void restart() {
    const std::lock_guard lock(controlMutex_);
    started_ = true;
    engine_.stop();
    engine_.start();
    refresh();
  }

 private:
  void refresh() {
    fetchConfig();
    if (changedCallback_) changedCallback_();
    scheduleNextUpdate();
  }

  void fetchConfig() {
    const auto config = std::make_shared<const Config>(fetchCallback_());
    updateConfig(config);
    if (apply_) apply_(*config);
  }

  void updateConfig(std::shared_ptr<const Config> config) {
    VELMORA_LOG(Trace, wording_.tag) << wording_.updateLine;
    const std::lock_guard lock(mutex_);
    config_.swap(config);
  }

  void scheduleNextUpdate() {
    const auto ttl = getConfig()->config.ttl;
    VELMORA_LOG(Trace, wording_.tag)
        << "Schedule update for " << wording_.subject << " after " << ttl.count() << " ms";
    engine_.schedule(ttl, [this] { refresh(); });
  }

  const Wording wording_;
  const std::function<Config()> fetchCallback_;
  const ChangedCallback changedCallback_;
  void (*const apply_)(const Config&);

  mutable Mutex mutex_;
  std::shared_ptr<const Config> config_;  // Guarded by mutex_.

  /// Keeps `start`, `stop` and `restart` apart; no refresh takes it.
  Mutex controlMutex_;
  bool started_ = false;  // Guarded by controlMutex_.

  /// Last, so that it stops before anything that a refresh uses is destroyed.
  TaskEngine engine_{TaskEngine::Form::Plain};
};

}  // namespace velmora
