#include "core/http/response.h"

#include <cstddef>

#include "core/http/status.h"
#include "core/logging/log.h"
#include "core/utils/stringhelper.h"

namespace velmora::http {
namespace {

constexpr char kTag[] = "http";

}  // namespace

void Response::setStatus(int code) {
  status = code;
  if (const std::error_code failure = Status{code}; isHttpError(failure)) error = failure;
}

void Response::addHeaders(const Headers& more) { headers.insert(more.begin(), more.end()); }

void Response::addBodyChunk(std::uint64_t offset, std::string_view chunk) {
  if (offset > body.size()) {
    VELMORA_LOG(Error, kTag) << "Missing chunk of the response body. Asked to insert '" << chunk
                             << "' at offset " << offset << ", but our body only has length "
                             << body.size();
    return;
  }
  body.insert(static_cast<std::size_t>(offset), chunk);
}

std::string Response::getHeader(std::string_view name) const {
  const auto header = headers.find(name);
  return header == headers.end() ? std::string() : header->second;
}

std::chrono::seconds Response::getRetryAfter() const {
  const auto header = headers.find("retry-after");
  return std::chrono::seconds(header == headers.end() ? 0 : velmora::stoi(header->second));
}

}  // namespace velmora::http
