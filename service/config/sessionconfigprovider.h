#pragma once

#include <functional>
#include <string>

#include "core/types/core_types.h"
#include "service/config/configprovider.h"
#include "service/config/sessionconfig.h"

namespace velmora {

/// The current configuration of the process. Every fetch also hands the level and the log settings
/// to the installed logger.
class SessionConfigProvider : public ConfigProvider<service::config::session::Config> {
 public:
  using FetchCallback = std::function<Config()>;

  /// Fetches once, and throws what that throws.
  SessionConfigProvider(FetchCallback fetchCallback, ChangedCallback changedCallback);
  ~SessionConfigProvider();

  using ConfigProvider::restart;

  // The URL of a service. Both throw `std::out_of_range` for an environment that has none.

  std::string getIdentityEndpoint(Environment environment) const;
  std::string getPermissionEndpoint(Environment environment) const;
};

}  // namespace velmora
