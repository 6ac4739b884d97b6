#include "service/oka/profileservice.h"

#include "service/endpoint.h"

namespace velmora::service::oka {
namespace {

Fields fieldsOf(ServiceAccount& account) {
  return {{"ident", &account.ident},
          {"serviceCode", &account.serviceCode},
          {"serviceLevel", &account.serviceLevel},
          {"serviceStatus", &account.serviceStatus}};
}

Fields fieldsOf(Profile& profile) {
  const ObjectReader addAccount{[&profile](const std::string& /*key*/) {
    return fieldsOf(profile.serviceAccounts.emplace_back());
  }};
  return {{"account_type", &profile.accountType},
          {"preferred_languages", array(appendTo(profile.preferredLanguages))},
          {"serviceAccounts", array(addAccount)},
          {"userId", &profile.userId},
          {"name", &profile.name},
          {"mrktPerm", &profile.mrktPerm},
          {"mrktPermEmail", &profile.mrktPermEmail},
          {"email", &profile.email}};
}

}  // namespace

ProfileRequest::ProfileRequest(const std::string& endpoint, const std::string& accessToken)
    : request_{.url = joinUrl(endpoint, "oka/profile"),
               .headers = {{"Authorization", "Bearer " + accessToken}}} {}

ProfileParser::ProfileParser(Profile* profile) : FieldParser(fieldsOf(*profile)) {}

}  // namespace velmora::service::oka
