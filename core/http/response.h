#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "core/http/headers.h"

namespace velmora::http {

/// What came back for a request, or why nothing did.
struct Response {
  /// 0 until a status line has come.
  int status = 0;
  Headers headers{};
  std::string body{};
  /// A status from 400 to 599, a failure of the transfer, or a body that could not be parsed.
  std::error_code error{};

  /// A status from 400 to 599 becomes the error too.
  void setStatus(int code);

  void setError(std::error_code code) { error = code; }

  /// A name that is there already keeps its value.
  void addHeaders(const Headers& more);

  /// Inserts `chunk` at `offset`. One that would leave a gap is logged and dropped.
  void addBodyChunk(std::uint64_t offset, std::string_view chunk);

  /// Empty if there is no such header.
  std::string getHeader(std::string_view name) const;

  /// The delay that the server asks for: 0 if it names none, -1 if it is no number of seconds.
  std::chrono::seconds getRetryAfter() const;
};

}  // namespace velmora::http
