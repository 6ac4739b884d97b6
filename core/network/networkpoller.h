#pragma once

#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"

namespace velmora {

class NetworkMonitor;

/// Has a monitor probe at every poll interval until the network is up. Started when built.
class NetworkPoller {
 public:
  /// `monitor` must outlive the poller.
  explicit NetworkPoller(NetworkMonitor& monitor);

  /// Waits for a probe that is under way.
  ~NetworkPoller();

  /// Probes on the calling thread, unless the timer is armed. Thread-safe.
  void start();

 private:
  /// Requires `mutex_`.
  void onPollTimeout();

  NetworkMonitor& monitor_;

  /// Held from a probe to the arming of the timer, so that there is never a second timer.
  Mutex mutex_;
  bool running_ = false;  // Guarded by mutex_. The timer is armed.

  TaskEngine engine_{TaskEngine::Form::Plain};
};

}  // namespace velmora
