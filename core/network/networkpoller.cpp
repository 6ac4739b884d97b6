#include "core/network/networkpoller.h"

#include "core/logging/log.h"
#include "core/network/networkmonitor.h"
#include "core/utils/exceptionhelper.h"

namespace velmora {
namespace {

constexpr char kTag[] = "netpoll";

}  // namespace

NetworkPoller::NetworkPoller(NetworkMonitor& monitor) : monitor_(monitor) { start(); }

NetworkPoller::~NetworkPoller() {
  VELMORA_LOG_SCOPE(Info, kTag, "Stopping network poller");
  exceptionSafeWrapper([this] { engine_.stop(); });
}

void NetworkPoller::start() {
  const std::lock_guard lock(mutex_);
  if (running_) {
    VELMORA_LOG(Trace, kTag) << "Network poller timer is already running";
    return;
  }
  VELMORA_LOG(Info, kTag) << "Starting network poller";
  onPollTimeout();
}

void NetworkPoller::onPollTimeout() {
  running_ = false;
  const NetworkState state = monitor_.updateNetworkState();
  VELMORA_LOG(Trace, kTag) << "network is " << state;
  if (state == NetworkState::Online) return;

  engine_.schedule(monitor_.getPollInterval(), [this] {
    const std::lock_guard lock(mutex_);
    onPollTimeout();
  });
  running_ = true;
}

}  // namespace velmora
