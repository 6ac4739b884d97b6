#pragma once

#include <string>

#include "core/http/request.h"
#include "service/fieldparser.h"
#include "service/oka/profile.h"

namespace velmora::service::oka {

/// Asks for the profile of the user whom `accessToken` stands for.
class ProfileRequest {
 public:
  ProfileRequest(const std::string& endpoint, const std::string& accessToken);

  http::Request getRequest() const { return request_; }

 private:
  http::Request request_;
};

/// Reads the answer to a `ProfileRequest`.
class ProfileParser : public FieldParser {
 public:
  explicit ProfileParser(Profile* profile);
};

}  // namespace velmora::service::oka
