#include "host/http/transport.h"

#include <sys/socket.h>

#include <algorithm>
#include <new>
#include <utility>

#include "core/logging/log.h"
#include "core/utils/platform.h"
#include "core/utils/stringhelper.h"
#include "host/http/posix/curlsession.h"

namespace velmora::host {
namespace {

constexpr char kTag[] = "http.client";

constexpr int kFirstFinalStatus = 200;

using HeaderList = CurlOwner<curl_slist, curl_slist_free_all>;
using Url = CurlOwner<CURLU, curl_url_cleanup>;

HeaderList listHeaders(const std::vector<RequestHeader>& headers) {
  HeaderList list;
  const auto add = [&list](const std::string& line) {
    curl_slist* const first = curl_slist_append(list.get(), line.c_str());
    if (!first) throw std::bad_alloc();
    if (!list) list.reset(first);
  };
  // To libcurl "name;" is an empty header, and "name:" keeps it from adding one of its own.
  for (const auto& [name, value] : headers) add(value.empty() ? name + ';' : name + ": " + value);
  for (const char* line : {"Accept:", "Content-Type:", "Expect:"}) add(line);
  return list;
}

/// A connection is kept between requests, and must not leak into programs that the host starts.
curl_socket_t openSocket(void* /*data*/, curlsocktype /*purpose*/, curl_sockaddr* address) {
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

void configureConnection(CurlSession& session) {
  session.set(CURLOPT_NOSIGNAL, 1L);
  session.set(CURLOPT_OPENSOCKETFUNCTION, openSocket);
  session.set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  session.set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  session.set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(kConnectTimeout.count()));
  // A limit on silence, not on the whole request.
  session.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  session.set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(kReceiveTimeout.count()));

  if (const auto trustStore = getEnvironmentVariable("SSL_CERT_FILE")) {
    session.set(CURLOPT_CAINFO, trustStore->c_str());
    session.set(CURLOPT_CAPATH, nullptr);
    session.set(CURLOPT_PROXY_CAINFO, trustStore->c_str());
    session.set(CURLOPT_PROXY_CAPATH, nullptr);
  }
}

void describeRequest(CurlSession& session, const RequestMessage& request) {
  session.set(CURLOPT_URL, request.url.c_str());
  session.set(CURLOPT_USERAGENT, kUserAgent);
  session.set(CURLOPT_CUSTOMREQUEST, std::string(request.verb).c_str());
  if (request.verb == "HEAD") {
    session.set(CURLOPT_NOBODY, 1L);
  } else if (request.verb != "GET" || !request.body.empty()) {
    session.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    session.set(CURLOPT_POSTFIELDS, request.body.data());
  }
}

/// Collects the answer while the session performs.
class Receiver {
 public:
  explicit Receiver(CurlSession& session) : session_(session) {
    session.set(CURLOPT_HEADERFUNCTION, onHeaderLine);
    session.set(CURLOPT_HEADERDATA, this);
    session.set(CURLOPT_WRITEFUNCTION, onBody);
    session.set(CURLOPT_WRITEDATA, this);
  }

  /// Whether the headers of the final answer came in full.
  bool answered() const { return answered_; }

  ResponseMessage take(bool bodyComplete) {
    return {session_.status(), parseResponseHeaders(headers_),
            bodyComplete ? std::optional(std::move(body_)) : std::nullopt};
  }

 private:
  /// Gives what libcurl expects: any other number than `count` ends the request.
  static std::size_t append(std::string& text, const char* data, std::size_t count) {
    char* const room = extendBody(text, count);
    if (!room) return 0;
    std::copy_n(data, count, room);
    return count;
  }

  static std::size_t onHeaderLine(char* data, std::size_t /*one*/, std::size_t count, void* self) {
    auto& receiver = *static_cast<Receiver*>(self);
    // Interim answers and trailers come this way too.
    if (receiver.answered_ || receiver.session_.status() < kFirstFinalStatus) return count;
    receiver.answered_ = trim({data, count}).empty();
    return append(receiver.headers_, data, count);
  }

  static std::size_t onBody(char* data, std::size_t /*one*/, std::size_t count, void* self) {
    return append(static_cast<Receiver*>(self)->body_, data, count);
  }

  const CurlSession& session_;
  std::string headers_;
  std::string body_;
  bool answered_ = false;
};

std::string partOf(const Url& url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url.get(), part, &text, flags) != CURLUE_OK) return {};
  return CurlOwner<char, curl_free>(text).get();
}

std::string originOf(const Url& url) {
  return toLower(partOf(url, CURLUPART_SCHEME) + "://" + partOf(url, CURLUPART_HOST) + ':' +
                 partOf(url, CURLUPART_PORT, CURLU_DEFAULT_PORT));
}

}  // namespace

std::optional<ResponseMessage> exchange(const RequestMessage& request) {
  CurlSession session;
  configureConnection(session);
  describeRequest(session, request);
  const HeaderList headers = listHeaders(request.headers);
  session.set(CURLOPT_HTTPHEADER, headers.get());
  Receiver receiver(session);

  const CURLcode result = session.perform();
  if (result != CURLE_OK) {
    VELMORA_LOG(Warn, kTag) << "libcurl failed: error=" << curl_easy_strerror(result);
  }
  if (!receiver.answered()) return std::nullopt;
  return receiver.take(result == CURLE_OK);
}

std::optional<Redirect> resolveRedirect(const std::string& url, const std::string& location) {
  const Url parsed(curl_url());
  const auto moveTo = [&parsed](const std::string& text) {
    return parsed && curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
  };
  if (!moveTo(url)) return std::nullopt;
  const std::string origin = originOf(parsed);
  if (!moveTo(location)) return std::nullopt;
  return Redirect{partOf(parsed, CURLUPART_URL), originOf(parsed) == origin};
}

// There is no such channel here, and the standard streams are the host's.
void writeToDebugger(const char* text) noexcept { VELMORA_LOG(Error, kTag) << trim(text); }

}  // namespace velmora::host
