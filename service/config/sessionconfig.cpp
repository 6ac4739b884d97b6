#include "service/config/sessionconfig.h"

#include <cstddef>
#include <utility>

#include "core/utils/stringhelper.h"
#include "core/utils/timestamp.h"
#include "service/config/configparsing.h"
#include "service/deployment.h"
#include "service/fieldparser.h"

namespace velmora::service::config::session {
namespace {

constexpr char kTag[] = "session.config";

ServiceMap endpoints(const char* prod, const char* stage) {
  return {{Environment::Prod, {prod}}, {Environment::Stage, {stage}}};
}

Fields fieldsOf(ServiceMap& services) {
  return {{kAnyKey, ObjectReader{[&services](const std::string& environment) {
             return fieldsOf(services[environmentFromString(environment)]);
           }}}};
}

Fields fieldsOf(Log& log) {
  return {{"prefix", &log.prefix}, {"level", converted(log.level, logLevelFromString)}};
}

Fields fieldsOf(Error& error) {
  const NumberReader addInterval{
      [&error](std::uint64_t count) { error.retryInterval.push_back(toMilliseconds(count)); }};
  return {{"retryInterval", replacing(error.retryInterval, array(addInterval))}};
}

Fields fieldsOf(FileRotation& limits) {
  return {{"logFileRotationSize", &limits.logFileRotationSize},
          {"logFileRetentionPeriod", &limits.logFileRetentionPeriod},
          {"logFolderSize", &limits.logFolderSize}};
}

Fields fieldsOf(Identity& identity) {
  auto& types = identity.accountTypeAllowList;
  auto& domains = identity.accountTypeDomainAllowList;
  const StringReader addType{[&types](const std::string& type) { types.push_back(toLower(type)); }};
  const ArrayReader setDomains{[&domains](const std::string& type) -> Fields {
    auto& patterns = domains[toLower(type)];
    patterns.clear();
    return {{kAnyKey, appendTo(patterns)}};
  }};
  return {{"endpoint", object(fieldsOf(identity.endpoint))},
          {"accountTypeAllowList", replacing(types, array(addType))},
          {"accountTypeDomainAllowList", replacing(domains, object({{kAnyKey, setDomains}}))}};
}

Fields fieldsOf(LegacyFeedback& feedback) {
  return {{"policy", object(fieldsOf(feedback.policy))},
          {"localization", object(fieldsOf(feedback.localization))}};
}

Fields fieldsOf(Config& config) {
  return {
      {"reserved",
       object({{"network", object({{"pollInterval", &config.network.pollInterval}})},
               {"log", object(fieldsOf(config.log))},
               {"error", object(fieldsOf(config.error))},
               {"filerotation", object(fieldsOf(config.filerotation))},
               {"permission", object({{"endpoint", object(fieldsOf(config.permission.endpoint))}})},
               {"identity", object(fieldsOf(config.identity))},
               {"feedback", object({{"legacy", object(fieldsOf(config.feedback))}})},
               {"config", object(fieldsOf(config.config))}})}};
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

std::error_code Config::overwriteWith(const std::string& json) {
  Config changed = *this;
  if (const auto failure = parseConfig(json, fieldsOf(changed), kTag)) return failure;
  if (changed.error.retryInterval.empty()) changed.error = Error();
  *this = std::move(changed);
  return {};
}

}  // namespace velmora::service::config::session
