#pragma once

#include <string>
#include <system_error>
#include <type_traits>

namespace velmora {

/// The engine's result codes. Hosts see these numbers, so they never change.
enum class ErrorCode {
  none = 0,
  unknown = 1,
  invalid_json = 2,
  invalid_event_format = 3,
  invalid_argument = 4,
  oka_unauthorized = 5,
  disk_full = 6,
  http_callback_not_set = 7,
  http_session_creation_failed = 8,
  http_session_request_failed = 9,
  ubro_file_not_found_or_not_readable = 10,
  ubro_file_empty = 11,
  ubro_file_invalid_format = 12,
  ubro_no_rule_matched = 13,
  ingest_instance_not_found = 14,
  event_too_big = 15,
  cache_lock_error = 16,
  timeout = 17,
  precondition_failed = 18,
  oka_error = 19,
  qolm_bad_request = 20,
  qolm_error = 21,
  opt_out = 22,
  precondition_failed_retry_later = 23,
  not_implemeted = 24,
};

/// How a transfer ended, apart from any HTTP status. The HTTP callbacks speak these numbers.
enum class HttpErrorCode {
  none = 0,
  unknown = 1,
  invalid_input = 2,
  cancel_ignored = 3,
  cancelled = 4,
  retriable = 5,
  non_retriable = 6,
  offline = 7,
};

const std::error_category& velmoraErrorCategory();
const std::error_category& velmoraHttpErrorCategory();

std::error_code make_error_code(ErrorCode code);
std::error_code make_error_code(HttpErrorCode code);

/// Builds the exception; the caller throws it.
[[nodiscard]] std::system_error makeVelmoraError(ErrorCode code);
[[nodiscard]] std::system_error makeVelmoraError(ErrorCode code, const std::string& message);

/// The number that stands for `error` at a C boundary: its value if it is the engine's own, 0 for
/// no error, else that of `ErrorCode::unknown`.
int toResultCode(const std::error_code& error);

}  // namespace velmora

template <>
struct std::is_error_code_enum<velmora::ErrorCode> : std::true_type {};

template <>
struct std::is_error_code_enum<velmora::HttpErrorCode> : std::true_type {};
