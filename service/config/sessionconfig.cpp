#include "service/config/sessionconfig.h"

#include <cstddef>

#include "service/deployment.h"

namespace velmora::service::config::session {
namespace {

ServiceMap endpoints(const char* prod, const char* stage) {
  return {{Environment::Prod, {prod}}, {Environment::Stage, {stage}}};
}

}  // namespace

std::chrono::milliseconds Error::retryIntervalFor(std::uint64_t attempt) const {
  return attempt < retryInterval.size() ? retryInterval[static_cast<std::size_t>(attempt)]
                                        : retryInterval.back();
}

Config::Config() {
  using namespace deployment;
  permission.endpoint = endpoints(kPermissionHostProd, kPermissionHostStage);
  identity.endpoint = endpoints(kIdentityHostProd, kIdentityHostStage);
  identity.accountTypeDomainAllowList["type3"] = {
      Pattern(std::string("^\\Q") + kMailDomain + "\\E$")};
  feedback.policy = feedback.localization = endpoints(kContentHost, kContentHost);
}

}  // namespace velmora::service::config::session
