#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::host {

struct RequestHeader {
  std::string name;
  std::string value;
};

struct RequestMessage {
  std::string_view verb;
  std::string url;
  std::vector<RequestHeader> headers;
  std::string body;
};

/// By lower-case name.
using ResponseHeaders = std::map<std::string, std::string>;

/// A part that could not be read in full is missing.
struct ResponseMessage {
  int status = 0;
  std::optional<ResponseHeaders> headers;
  std::optional<std::string> body;
};

/// Reads lines that end in CR LF, and skips those without a colon. Of two headers with one name
/// the later holds.
ResponseHeaders parseResponseHeaders(std::string_view text);

/// Makes room for `count` more bytes at the end of `body` and gives its start. If there is none to
/// be had, tells the debugger and gives null.
char* extendBody(std::string& body, std::size_t count) noexcept;

}  // namespace velmora::host
