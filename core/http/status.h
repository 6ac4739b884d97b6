#pragma once

#include <iosfwd>
#include <system_error>
#include <type_traits>

namespace velmora::http {

/// A server may send any other number too.
enum class Status {
  None = 0,
  Continue = 100,
  SwitchingProtocls = 101,
  Ok = 200,
  Created = 201,
  Accepted = 202,
  NonAuthoritativeInformation = 203,
  NoContent = 204,
  ResetContent = 205,
  PartialContent = 206,
  MultiStatus = 207,
  MultipleChoices = 300,
  MovedPermanently = 301,
  Found = 302,
  SeeOther = 303,
  NotModified = 304,
  UseProxy = 305,
  SwitchProxy = 306,
  TemporaryRedirect = 307,
  PermanentRedirect = 308,
  BadRequest = 400,
  Unauthorized = 401,
  PaymentRequired = 402,
  Forbidden = 403,
  NotFound = 404,
  MethodNotAllowed = 405,
  NotAcceptable = 406,
  ProxyAuthenticationRequired = 407,
  RequestTimeout = 408,
  Conflict = 409,
  Gone = 410,
  LengthRequired = 411,
  PreconditionFailed = 412,
  PayloadTooLarge = 413,
  RequestURITooLong = 414,
  UnsupportedMediaType = 415,
  RequestRangeNotSatisfiable = 416,
  ExpectationFailed = 417,
  ImATeapot = 418,
  PreconditionRequired = 428,
  TooManyRequests = 429,
  RequestHeaderFieldsTooLarge = 431,
  InternalServerError = 500,
  NotImplemented = 501,
  BadGateway = 502,
  ServiceUnavailable = 503,
  GatewayTimeout = 504,
  HTTPVersionNotSupported = 505,
  InsufficientStorage = 507,
  NetworkAuthenticationRequired = 511,
  CloudFlareConnectionTimedOut = 522,
};

/// "404 NotFound", "299 unknown"
std::ostream& operator<<(std::ostream& stream, Status status);

/// The category "http_error", whose values are the statuses of failed responses.
const std::error_category& httpErrorCategory();

std::error_code make_error_code(Status status);

// No error of another category passes these tests, whatever its value.

bool isHttpError(const std::error_code& error);    ///< 400 to 599.
bool isForbidden(const std::error_code& error);    ///< 403.
bool isServerError(const std::error_code& error);  ///< 500 and above.

}  // namespace velmora::http

template <>
struct std::is_error_code_enum<velmora::http::Status> : std::true_type {};
