#include "core/utils/asynchelper.h"

#include <cstdint>
#include <thread>

#include "core/logging/log.h"
#include "core/utils/lifetime.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

constexpr char kTag[] = "utils";
constexpr std::chrono::minutes kReminderInterval{1};

}  // namespace

bool waitFor(const std::function<bool()>& condition, const std::string& name, milliseconds period,
             milliseconds timeout) {
  if (isProcessExiting()) return true;

  VELMORA_LOG_SCOPE(Info, kTag, "wait for " << name << " to be complete");
  const std::int64_t roundsPerReminder = kReminderInterval / period + 1;
  for (std::int64_t round = 0; !condition() && timeout > milliseconds::zero(); ++round) {
    if (round % roundsPerReminder == 0) {
      VELMORA_LOGF(Info, kTag, "waiting for %s to be complete", name.c_str());
    }
    std::this_thread::sleep_for(period);
    timeout -= period;
  }
  return condition();
}

bool waitFor(const PendingResult& future, const std::string& name, milliseconds period,
             milliseconds timeout) {
  return waitFor([&] { return future.get_try().has_value(); }, name, period, timeout);
}

std::error_code waitForResult(const PendingResult& future, std::error_code fallback,
                              const std::string& name, milliseconds period, milliseconds timeout) {
  return waitFor(future, name, period, timeout) ? future.get_try().value_or(fallback) : fallback;
}

}  // namespace velmora
