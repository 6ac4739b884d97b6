#pragma once

#include <system_error>
#include <type_traits>

namespace velmora {

enum class FQErrorCode {
  none = 0,
  file_open_failed = 1,
  file_limit_exceeded = 2,
  file_corrupt = 3,
};

const std::error_category& fqErrorCategory();

std::error_code make_error_code(FQErrorCode code);

/// A failure of a queue file.
class FQException : public std::system_error {
 public:
  FQException(FQErrorCode code, const char* text) : system_error(make_error_code(code), text) {}
};

/// The records of a queue file cannot be read. A refused write has the same code, but leaves the
/// file as good as it was; this is the only failure that justifies giving a file up.
class FQDamageException : public FQException {
 public:
  FQDamageException() : FQException(FQErrorCode::file_corrupt, "read-failed") {}
};

}  // namespace velmora

template <>
struct std::is_error_code_enum<velmora::FQErrorCode> : std::true_type {};
