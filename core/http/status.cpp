#include "core/http/status.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/utils/lifetime.h"

namespace velmora::http {
namespace {

struct StatusName {
  Status status;
  std::string_view name;
};

constexpr StatusName kStatusNames[] = {
    {Status::None, "None"},
    {Status::Continue, "Continue"},
    {Status::SwitchingProtocls, "SwitchingProtocls"},
    {Status::Ok, "Ok"},
    {Status::Created, "Created"},
    {Status::Accepted, "Accepted"},
    {Status::NonAuthoritativeInformation, "NonAuthoritativeInformation"},
    {Status::NoContent, "NoContent"},
    {Status::ResetContent, "ResetContent"},
    {Status::PartialContent, "PartialContent"},
    {Status::MultiStatus, "MultiStatus"},
    {Status::MultipleChoices, "MultipleChoices"},
    {Status::MovedPermanently, "MovedPermanently"},
    {Status::Found, "Found"},
    {Status::SeeOther, "SeeOther"},
    {Status::NotModified, "NotModified"},
    {Status::UseProxy, "UseProxy"},
    {Status::SwitchProxy, "SwitchProxy"},
    {Status::TemporaryRedirect, "TemporaryRedirect"},
    {Status::PermanentRedirect, "PermanentRedirect"},
    {Status::BadRequest, "BadRequest"},
    {Status::Unauthorized, "Unauthorized"},
    {Status::PaymentRequired, "PaymentRequired"},
    {Status::Forbidden, "Forbidden"},
    {Status::NotFound, "NotFound"},
    {Status::MethodNotAllowed, "MethodNotAllowed"},
    {Status::NotAcceptable, "NotAcceptable"},
    {Status::ProxyAuthenticationRequired, "ProxyAuthenticationRequired"},
    {Status::RequestTimeout, "RequestTimeout"},
    {Status::Conflict, "Conflict"},
    {Status::Gone, "Gone"},
    {Status::LengthRequired, "LengthRequired"},
    {Status::PreconditionFailed, "PreconditionFailed"},
    {Status::PayloadTooLarge, "PayloadTooLarge"},
    {Status::RequestURITooLong, "RequestURITooLong"},
    {Status::UnsupportedMediaType, "UnsupportedMediaType"},
    {Status::RequestRangeNotSatisfiable, "RequestRangeNotSatisfiable"},
    {Status::ExpectationFailed, "ExpectationFailed"},
    {Status::ImATeapot, "ImATeapot"},
    {Status::PreconditionRequired, "PreconditionRequired"},
    {Status::TooManyRequests, "TooManyRequests"},
    {Status::RequestHeaderFieldsTooLarge, "RequestHeaderFieldsTooLarge"},
    {Status::InternalServerError, "InternalServerError"},
    {Status::NotImplemented, "NotImplemented"},
    {Status::BadGateway, "BadGateway"},
    {Status::ServiceUnavailable, "ServiceUnavailable"},
    {Status::GatewayTimeout, "GatewayTimeout"},
    {Status::HTTPVersionNotSupported, "HTTPVersionNotSupported"},
    {Status::InsufficientStorage, "InsufficientStorage"},
    {Status::NetworkAuthenticationRequired, "NetworkAuthenticationRequired"},
    {Status::CloudFlareConnectionTimedOut, "CloudFlareConnectionTimedOut"},
};

std::optional<std::string_view> findName(Status status) {
  const auto* entry = std::ranges::find(kStatusNames, status, &StatusName::status);
  if (entry == std::end(kStatusNames)) return std::nullopt;
  return entry->name;
}

class HttpErrorCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "http_error"; }

  std::string message(int code) const override {
    const Status status{code};
    const bool isErrorValue = status == Status::None || status >= Status::BadRequest;
    if (const auto text = findName(status); text && isErrorValue) return std::string(*text);
    return "Unrecognized HTTP status code " + std::to_string(code);
  }
};

}  // namespace

std::ostream& operator<<(std::ostream& stream, Status status) {
  return stream << static_cast<int>(status) << ' ' << findName(status).value_or("unknown");
}

const std::error_category& httpErrorCategory() {
  static const Immortal<HttpErrorCategoryImpl> category;
  return *category;
}

std::error_code make_error_code(Status status) {
  return {static_cast<int>(status), httpErrorCategory()};
}

bool isHttpError(const std::error_code& error) {
  return error.category() == httpErrorCategory() && error.value() >= 400 && error.value() <= 599;
}

bool isForbidden(const std::error_code& error) { return error == Status::Forbidden; }

bool isServerError(const std::error_code& error) {
  return error.category() == httpErrorCategory() && error.value() >= 500;
}

}  // namespace velmora::http
