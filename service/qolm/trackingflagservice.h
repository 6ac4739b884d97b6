#pragma once

#include <string>

#include "core/http/request.h"
#include "service/fieldparser.h"
#include "service/qolm/trackingflag.h"

namespace velmora::service::qolm {

/// Asks whether the user whom `accessToken` stands for has opted out of tracking.
class TrackingFlagRequest {
 public:
  TrackingFlagRequest(const std::string& endpoint, const std::string& accessToken);

  http::Request getRequest() const { return request_; }

 private:
  http::Request request_;
};

/// Reads the answer to a `TrackingFlagRequest`.
class TrackingFlagParser : public FieldParser {
 public:
  explicit TrackingFlagParser(TrackingFlag* flag);
};

}  // namespace velmora::service::qolm
