#include "core/network/networkmonitor.h"

#include <utility>

#include "core/logging/log.h"
#include "core/network/networkpoller.h"
#include "core/network/probe.h"

namespace velmora {
namespace {

constexpr char kTag[] = "netmon";

}  // namespace

std::unique_ptr<NetworkMonitor> NetworkMonitor::create() {
  return std::make_unique<NetworkMonitor>(probeNetwork);
}

NetworkMonitor::NetworkMonitor(Probe probe) : probe_(std::move(probe)) {}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::setStateChangeCallback(StateChangeCallback callback) {
  const std::lock_guard lock(updateMutex_);
  callback_ = std::move(callback);
}

void NetworkMonitor::start() {
  const std::lock_guard lock(pollerMutex_);
  VELMORA_LOG(Info, kTag) << "Starting network monitor";
  updateNetworkState();
  poller_ = std::make_unique<NetworkPoller>(*this);
}

void NetworkMonitor::close() {
  const std::lock_guard lock(pollerMutex_);
  poller_.reset();
}

void NetworkMonitor::poll() {
  const std::lock_guard lock(pollerMutex_);
  if (poller_) poller_->start();
}

NetworkState NetworkMonitor::updateNetworkState() {
  const std::lock_guard lock(updateMutex_);
  const NetworkState state = probe_();
  if (state_.exchange(state) != state) {
    VELMORA_LOG(Info, kTag) << "network is " << state;
    if (callback_) callback_(state);
  }
  return state;
}

}  // namespace velmora
