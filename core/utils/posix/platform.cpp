#include "core/utils/platform.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "core/utils/guid.h"

namespace velmora {

std::uint32_t getCurrentProcessId() { return static_cast<std::uint32_t>(getpid()); }

std::uint32_t getCurrentThreadId() { return static_cast<std::uint32_t>(gettid()); }

std::optional<std::string> getEnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || *value == '\0') return std::nullopt;
  return value;
}

std::optional<std::chrono::minutes> getUtcOffset(std::chrono::sys_seconds time) {
  const std::time_t seconds = time.time_since_epoch().count();
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(local.tm_gmtoff));
}

bool areOtherThreadsGone() { return false; }

void endProcessIfAlone() {}

std::optional<Uuid> detail::drawSystemUuid() {
  Uuid uuid;
  if (getrandom(uuid.data(), uuid.size(), GRND_NONBLOCK) != std::ssize(uuid)) return std::nullopt;
  return uuid;
}

}  // namespace velmora
