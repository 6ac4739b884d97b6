#include "service/qolm/trackingflagservice.h"

#include "service/endpoint.h"

namespace velmora::service::qolm {

TrackingFlagRequest::TrackingFlagRequest(const std::string& endpoint,
                                         const std::string& accessToken)
    : request_{.url = joinUrl(endpoint, "fetch_user_tracking_flag"),
               .headers = {{"Access-Token", accessToken}}} {}

TrackingFlagParser::TrackingFlagParser(TrackingFlag* flag)
    : FieldParser({{"tracking_flag", &flag->value}}) {}

}  // namespace velmora::service::qolm
