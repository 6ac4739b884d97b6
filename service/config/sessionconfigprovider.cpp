#include "service/config/sessionconfigprovider.h"

#include <utility>

#include "core/logging/log.h"

namespace velmora {
namespace {

constexpr char kTag[] = "session.configprovider";

void configureLogger(const SessionConfigProvider::Config& config) {
  const auto logger = getLogger();
  if (!logger) return;
  logger->setLevel(config.log.level);
  logger->configure({.prefix = config.log.prefix,
                     .logFileRotationSize = config.filerotation.logFileRotationSize,
                     .logFolderSize = config.filerotation.logFolderSize,
                     .logFileRetentionPeriod = config.filerotation.logFileRetentionPeriod});
}

std::string urlOf(const service::config::Service& service) {
  return service.urn.find("://") == std::string::npos ? "https://" + service.urn : service.urn;
}

}  // namespace

SessionConfigProvider::SessionConfigProvider(FetchCallback fetchCallback,
                                             ChangedCallback changedCallback)
    : ConfigProvider({kTag, "Update session config", "session config"}, std::move(fetchCallback),
                     std::move(changedCallback), configureLogger) {}

SessionConfigProvider::~SessionConfigProvider() {
  VELMORA_LOG(Info, kTag) << "In ~SessionConfigProvider";
}

std::string SessionConfigProvider::getIdentityEndpoint(Environment environment) const {
  return urlOf(getConfig()->identity.endpoint.at(environment));
}

std::string SessionConfigProvider::getPermissionEndpoint(Environment environment) const {
  return urlOf(getConfig()->permission.endpoint.at(environment));
}

}  // namespace velmora
