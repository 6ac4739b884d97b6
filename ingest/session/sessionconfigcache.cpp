#include "ingest/session/sessionconfigcache.h"

#include <mutex>

#include "core/utils/lifetime.h"
#include "core/utils/mutex.h"
#include "core/utils/platform.h"
#include "ingest/session/configkey.h"
#include "service/config/pathtojson.h"

namespace velmora {
namespace {

constexpr char kLogLevelVariable[] = "VELMORA_CONFIG_RESERVED_LOG_LEVEL";
constexpr std::string_view kLogLevelPath = findConfigTarget(ConfigKey::LogLevel)->path;

struct Cache {
  static Cache& instance() {
    static Immortal<Cache> cache;
    return *cache;
  }

  Mutex mutex;
  service::config::session::Config config;  // Guarded by mutex.
};

}  // namespace

std::error_code overwriteSessionConfig(const std::string& json) {
  Cache& cache = Cache::instance();
  const std::lock_guard lock(cache.mutex);
  return cache.config.overwriteWith(json);
}

service::config::session::Config getSessionConfig() {
  Cache& cache = Cache::instance();
  const std::lock_guard lock(cache.mutex);
  if (const auto level = getEnvironmentVariable(kLogLevelVariable)) {
    cache.config.overwriteWith(service::config::pathToJson(kLogLevelPath, *level));
  }
  return cache.config;
}

}  // namespace velmora
