#include "core/types/errors.h"

#include "core/types/names.h"
#include "core/utils/lifetime.h"

namespace velmora {
namespace {

constexpr std::string_view kErrorNames[] = {
    "none",
    "unknown",
    "invalid_json",
    "invalid_event_format",
    "invalid_argument",
    "oka_unauthorized",
    "disk_full",
    "http_callback_not_set",
    "http_session_creation_failed",
    "http_session_request_failed",
    "ubro_file_not_found_or_not_readable",
    "ubro_file_empty",
    "ubro_file_invalid_format",
    "ubro_no_rule_matched",
    "ingest_instance_not_found",
    "event_too_big",
    "cache_lock_error",
    "timeout",
    "precondition_failed",
    "oka_error",
    "qolm_bad_request",
    "qolm_error",
    "opt_out",
    "precondition_failed_retry_later",
    "not_implemeted",
};

constexpr std::string_view kHttpErrorNames[] = {
    "none",      "unknown",   "invalid_input", "cancel_ignored",
    "cancelled", "retriable", "non_retriable", "offline",
};

}  // namespace

const std::error_category& velmoraErrorCategory() {
  static const Immortal<NamedErrorCategory> category("velmora_error", kErrorNames);
  return *category;
}

const std::error_category& velmoraHttpErrorCategory() {
  static const Immortal<NamedErrorCategory> category("velmora_http_error", kHttpErrorNames);
  return *category;
}

std::error_code make_error_code(ErrorCode code) {
  return {static_cast<int>(code), velmoraErrorCategory()};
}

std::error_code make_error_code(HttpErrorCode code) {
  return {static_cast<int>(code), velmoraHttpErrorCategory()};
}

std::system_error makeVelmoraError(ErrorCode code) { return {make_error_code(code)}; }

std::system_error makeVelmoraError(ErrorCode code, const std::string& message) {
  return {make_error_code(code), message};
}

int toResultCode(const std::error_code& error) {
  if (!error || error.category() == velmoraErrorCategory()) return error.value();
  return static_cast<int>(ErrorCode::unknown);
}

}  // namespace velmora
