#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/http/message.h"

// What a request needs of the platform's HTTP library. All of it may run on several threads.

namespace velmora::host {

inline constexpr char kUserAgent[] = "Velmora HTTP";
inline constexpr std::chrono::seconds kConnectTimeout{60};
inline constexpr std::chrono::seconds kReceiveTimeout{60};

/// Sends one request, through the user's proxy if there is one, and reads the answer. Verifies the
/// server's certificate and follows no redirect. Gives nothing if no answer came.
std::optional<ResponseMessage> exchange(const RequestMessage& request);

struct Redirect {
  std::string url;
  /// Whether the API key or the access token may go there too.
  bool keepsCredentials;
};

/// Where the "location" header of an answer from `url` leads; nothing if it is no URL.
std::optional<Redirect> resolveRedirect(const std::string& url, const std::string& location);

void writeToDebugger(const char* text) noexcept;

}  // namespace velmora::host
