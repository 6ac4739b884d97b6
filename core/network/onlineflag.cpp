#include "core/network/onlineflag.h"

#include <atomic>

namespace velmora {
namespace {

constinit std::atomic<bool> networkOnline = false;

}  // namespace

bool isNetworkOnline() { return networkOnline; }

bool setNetworkOnline(bool online) { return networkOnline.exchange(online); }

}  // namespace velmora
