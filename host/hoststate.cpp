#include "host/hoststate.h"

#include <utility>

#include "core/utils/lifetime.h"
#include "host/hostlog.h"

namespace velmora::host {

PVHostState& PVHostState::instance(const HostSettings& settings) {
  static Immortal<PVHostState> state(settings);
  return *state;
}

void PVHostState::setSessionGuid(std::string_view guid) {
  const std::lock_guard lock(mutex_);
  if (!sessionGuid_.empty()) return;
  sessionGuid_ = guid;
  publishedGuid_ = sessionGuid_.c_str();
}

void PVHostState::setLogName(std::string name) {
  const std::lock_guard lock(mutex_);
  logName_ = std::move(name);
}

std::string PVHostState::commonData() const {
  const std::lock_guard lock(mutex_);
  return commonData_;
}

void PVHostState::setCommonData(std::string commonData) {
  const std::lock_guard lock(mutex_);
  commonData_ = std::move(commonData);
}

void PVHostState::writeToHostLog(std::string_view message) const {
  std::unique_lock lock(mutex_);
  PVHostLogger& logger = PVHostLogger::instance(sessionGuid_, logName_);
  lock.unlock();
  logger.log(message);
}

}  // namespace velmora::host
