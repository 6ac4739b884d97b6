#pragma once

#include <string>
#include <vector>

namespace velmora::service::oka {

struct ServiceAccount {
  std::string ident;
  std::string serviceCode;
  std::string serviceLevel;
  std::string serviceStatus;

  bool operator==(const ServiceAccount&) const = default;
};

/// What the profile service knows of the signed-in user. What it does not tell stays empty.
struct Profile {
  std::string accountType;
  std::vector<std::string> preferredLanguages;
  std::vector<ServiceAccount> serviceAccounts;
  std::string userId;
  std::string name;
  std::string mrktPerm;
  std::string mrktPermEmail;
  std::string email;

  bool operator==(const Profile&) const = default;
};

}  // namespace velmora::service::oka
