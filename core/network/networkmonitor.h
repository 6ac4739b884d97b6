#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "core/network/networkstate.h"
#include "core/utils/mutex.h"

namespace velmora {

class NetworkPoller;

/// Tracks the state of the network and reports each change. It looks when it is started or
/// polled, and from then on at every poll interval for as long as the network is down.
///
/// Thread-safe. Until the first start the network counts as down.
class NetworkMonitor {
 public:
  using Probe = std::function<NetworkState()>;
  using StateChangeCallback = std::function<void(NetworkState)>;

  /// A monitor that asks the system.
  static std::unique_ptr<NetworkMonitor> create();

  explicit NetworkMonitor(Probe probe);
  ~NetworkMonitor();

  /// `callback` hears of each change once and in order, on the thread that probed. Of the monitor
  /// it may use only the state and the poll interval.
  void setStateChangeCallback(StateChangeCallback callback);

  /// Leaves a timer that is already armed where it is.
  void setPollInterval(std::chrono::milliseconds interval) { pollInterval_ = interval; }
  std::chrono::milliseconds getPollInterval() const { return pollInterval_; }

  NetworkState getNetworkState() const { return state_; }

  /// Probes on the calling thread and begins the polling anew, however often it is called.
  void start();

  /// Has nothing to end, as no platform notifies us of changes. Polling goes on until the network
  /// is up, so that the state does not stay offline for good.
  void stop() {}

  /// Ends the polling until the next start, and waits for a probe that is under way.
  void close();

  /// For when a transfer has failed: probes now, unless the monitor was never started or is
  /// already waiting for the network.
  void poll();

 private:
  friend class NetworkPoller;

  /// Probes, and reports the result if it is a change.
  NetworkState updateNetworkState();

  const Probe probe_;
  std::atomic<std::chrono::milliseconds> pollInterval_{std::chrono::seconds(30)};

  /// Held from a probe to its report, so that an older answer never overtakes a newer one. Guards
  /// the callback and the writing of the state.
  Mutex updateMutex_;
  std::atomic<NetworkState> state_ = NetworkState::Offline;
  StateChangeCallback callback_;

  /// Guards the poller; taken before any other. The poller is last, since its timer uses the rest.
  Mutex pollerMutex_;
  std::unique_ptr<NetworkPoller> poller_;
};

}  // namespace velmora
