#pragma once

#include <string_view>
#include <system_error>
#include <utility>

#include "core/logging/log.h"
#include "core/types/errors.h"

namespace velmora {

/// Where an exception was caught: `{VELMORA_HERE}`.
struct ErrorContext {
  SourceSite site;
  /// Ends the log line.
  std::string_view description = "unknown";
};

/// Logs the exception being handled and gives its code, or `ErrorCode::unknown` if it carries
/// none. Only to be called from a catch handler.
std::error_code currentExceptionToError(const char* tag, const ErrorContext& context) noexcept;

namespace detail {

/// `currentExceptionToError` as the barriers below log it.
std::error_code stopAtBarrier(const SourceSite& site) noexcept;

}  // namespace detail

/// The barrier of a C function: gives 0 if `body` returns, else logs what it threw and gives the
/// engine's code for that.
template <typename Body>
int exceptionToVelmoraError(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return 0;
  } catch (...) {
    const std::error_code error = detail::stopAtBarrier(VELMORA_HERE);
    return error.category() == velmoraErrorCategory() ? error.value()
                                                      : static_cast<int>(ErrorCode::unknown);
  }
}

/// The barrier of a task or callback: logs and drops what `body` throws.
template <typename Body>
void exceptionSafeWrapper(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    detail::stopAtBarrier(VELMORA_HERE);
  }
}

/// Gives the result of `body`, or logs what it threw and gives `fallback`.
template <typename Result, typename Body>
Result exceptionSafeWrapper(const Result& fallback, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    detail::stopAtBarrier(VELMORA_HERE);
    return fallback;
  }
}

}  // namespace velmora
