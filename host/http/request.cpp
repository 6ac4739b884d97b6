#include "host/http/request.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/logging/log.h"
#include "core/utils/lifetime.h"
#include "core/utils/stringhelper.h"
#include "host/http/transport.h"

namespace velmora::host {
namespace {

constexpr char kTag[] = "http.client";

constexpr std::uint32_t kMaxRequestHeaders = 64;
constexpr std::size_t kBodyChunkSize = 1024;
constexpr int kMaxRedirects = 20;
constexpr int kProxyAuthenticationRequired = 407;

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool isHttps(std::string_view url) { return startsWithIgnoreCase(url, "https://"); }

bool isWebUrl(std::string_view url) { return isHttps(url) || startsWithIgnoreCase(url, "http://"); }

/// Whether `status` asks for the very same request at another place. After 301, 302 and 303 a POST
/// would go on as a GET without its body, and the answer to that would pass for a delivery.
bool repeatsRequest(int status, std::string_view verb) {
  if (status == 307 || status == 308) return true;
  return status >= 301 && status <= 303 && (verb == "GET" || verb == "HEAD");
}

}  // namespace

PVHttpRequest::PVHttpRequest(velmora_http_session session, void* context, std::string_view verb,
                             std::string url)
    : session_(session), context_(context), message_{verb, std::move(url), {}, {}} {}

bool PVHttpRequest::perform() {
  if (!readRequestHeaders()) return false;
  readRequestBody();
  const auto response = sendFollowingRedirects();
  if (!response || response->status == kProxyAuthenticationRequired) return false;
  report(*response);
  return true;
}

bool PVHttpRequest::readRequestHeaders() {
  std::vector<velmora_http_header> records(kMaxRequestHeaders);
  std::uint32_t count = 0;
  velmora_http_onRequestHeaders(session_, records.data(), kMaxRequestHeaders, &count, context_);
  records.resize(count);

  for (const velmora_http_header& record : records) {
    // The host supplies keys and tokens, and a line break in one would begin a header of its own.
    const std::string_view value = trim(record.value);
    if (value.find_first_of("\r\n") != std::string_view::npos) {
      VELMORA_LOG(Error, kTag) << "Line break in request header: name=" << record.name;
      return false;
    }
    message_.headers.push_back({record.name, std::string(value)});
  }
  return true;
}

void PVHttpRequest::readRequestBody() {
  std::uint64_t length = 0;
  velmora_http_onRequestBodyLength(session_, &length, context_);

  std::string& body = message_.body;
  body.reserve(static_cast<std::size_t>(length));
  while (body.size() < length) {
    char chunk[kBodyChunkSize];
    std::uint64_t count = 0;
    velmora_http_onRequestBody(session_, body.size(), chunk, &count, sizeof chunk, context_);
    if (count == 0) break;
    body.append(chunk, static_cast<std::size_t>(count));
  }
}

std::optional<ResponseMessage> PVHttpRequest::sendFollowingRedirects() {
  for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
    if (!isWebUrl(message_.url) || hasExitBegun()) return std::nullopt;
    auto response = exchange(message_);
    if (!response || !repeatsRequest(response->status, message_.verb) || !response->headers) {
      return response;
    }
    const auto location = response->headers->find("location");
    if (location == response->headers->end()) return response;
    if (!redirectTo(location->second)) break;
  }
  VELMORA_LOG(Error, kTag) << "Redirect refused: url=" << message_.url;
  return std::nullopt;
}

bool PVHttpRequest::redirectTo(const std::string& location) {
  auto target = resolveRedirect(message_.url, location);
  if (!target || (isHttps(message_.url) && !isHttps(target->url))) return false;
  if (!target->keepsCredentials) {
    std::erase_if(message_.headers, [](const RequestHeader& header) {
      return !startsWithIgnoreCase(header.name, "content-");
    });
  }
  message_.url = std::move(target->url);
  return true;
}

void PVHttpRequest::report(const ResponseMessage& response) const {
  // Nothing may throw between the first hook and the last.
  std::vector<velmora_http_header_pair> pairs;
  if (response.headers) {
    for (const auto& [name, value] : *response.headers) {
      pairs.push_back({name.c_str(), value.c_str()});
    }
  }

  velmora_http_onStatusLine(session_, "", response.status, "", context_);
  if (response.headers) {
    velmora_http_onResponseHeaders(session_, pairs.data(), static_cast<std::uint32_t>(pairs.size()),
                                   context_);
  }
  if (response.body && !response.body->empty()) {
    velmora_http_onResponseBody(session_, 0, response.body->data(), response.body->size(),
                                context_);
  }
  // Also without a body: the status says what became of the request.
  velmora_http_onCompletion(session_, 0, "", context_);
}

}  // namespace velmora::host
