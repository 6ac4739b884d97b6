#include "host/http/transport.h"

#include <windows.h>

#include <wininet.h>

#include <memory>

#include "core/logging/log.h"
#include "core/utils/unicode.h"

namespace velmora::host {
namespace {

constexpr char kTag[] = "http.client";

constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_AUTO_REDIRECT;

struct InternetCloser {
  void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

/// Gives `succeeded`. To be called straight after `call`, whose error it logs.
bool check(bool succeeded, const char* call) {
  const DWORD error = GetLastError();
  if (!succeeded) VELMORA_LOG(Warn, kTag) << call << " failed: error=" << error;
  return succeeded;
}

std::wstring joinHeaders(const std::vector<RequestHeader>& headers) {
  std::string text;
  for (const auto& [name, value] : headers) {
    if (!text.empty()) text += "\r\n";
    text += name + ": " + value;
  }
  return toWide(text);
}

/// The handles of one request. Each step requires that those before it have succeeded.
class PVWinInetConnection {
 public:
  bool open(const std::string& url) {
    const std::wstring text = toWide(url);
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    // Any length but 0 asks for a pointer into the text.
    parts.dwSchemeLength = parts.dwHostNameLength = MAXDWORD;
    parts.dwUrlPathLength = parts.dwExtraInfoLength = MAXDWORD;
    if (!check(InternetCrackUrlW(text.c_str(), 0, 0, &parts), "InternetCrackUrlW")) return false;

    const auto copy = [](const wchar_t* start, DWORD length) {
      return start ? std::wstring(start, length) : std::wstring();
    };
    host_ = copy(parts.lpszHostName, parts.dwHostNameLength);
    path_ = copy(parts.lpszUrlPath, parts.dwUrlPathLength) +
            copy(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    port_ = parts.nPort;
    secure_ = parts.nScheme == INTERNET_SCHEME_HTTPS;

    const std::wstring agent = toWide(kUserAgent);
    internet_.reset(
        InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    return check(internet_ != nullptr, "InternetOpenW");
  }

  bool connect(const std::wstring& verb) {
    connection_.reset(InternetConnectW(internet_.get(), host_.c_str(), port_, nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 0));
    if (!check(connection_ != nullptr, "InternetConnectW")) return false;
    request_.reset(HttpOpenRequestW(connection_.get(), verb.c_str(), path_.c_str(), nullptr,
                                    nullptr, nullptr,
                                    kRequestFlags | (secure_ ? INTERNET_FLAG_SECURE : 0), 0));
    return check(request_ != nullptr, "HttpOpenRequestW");
  }

  /// The status of the answer.
  std::optional<int> sendRequest(const std::wstring& headers, const std::string& body) {
    setTimeout(INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeout);
    setTimeout(INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeout);
    const bool sent =
        check(HttpSendRequestW(request_.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                               const_cast<char*>(body.data()), static_cast<DWORD>(body.size())),
              "HttpSendRequestW");

    const auto status = queryNumber(HTTP_QUERY_STATUS_CODE);
    // A failed call can leave a status behind: the 200 with which a proxy opened its tunnel.
    if (!status || (!sent && *status != HTTP_STATUS_NOT_MODIFIED)) return std::nullopt;
    return static_cast<int>(*status);
  }

  std::optional<ResponseHeaders> readResponseHeaders() {
    DWORD size = 0;
    query(HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, size);
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (size == 0 || !query(HTTP_QUERY_RAW_HEADERS_CRLF, text.data(), size)) return std::nullopt;
    text.resize(size / sizeof(wchar_t));
    return parseResponseHeaders(toUtf8(text));
  }

  std::optional<std::string> readResponseBody() {
    std::string body;
    for (DWORD available = 0; InternetQueryDataAvailable(request_.get(), &available, 0, 0);) {
      if (available == 0) {
        // A connection that was cut looks like the end of the body.
        if (body.size() < queryNumber(HTTP_QUERY_CONTENT_LENGTH).value_or(0)) break;
        return body;
      }
      char* const room = extendBody(body, available);
      DWORD count = 0;
      if (!room || !InternetReadFile(request_.get(), room, available, &count)) break;
      body.resize(body.size() - (available - count));
    }
    return std::nullopt;
  }

 private:
  void setTimeout(DWORD option, std::chrono::milliseconds limit) {
    auto value = static_cast<DWORD>(limit.count());
    InternetSetOptionA(request_.get(), option, &value, sizeof value);
  }

  bool query(DWORD what, void* buffer, DWORD& size) {
    return HttpQueryInfoW(request_.get(), what, buffer, &size, nullptr);
  }

  std::optional<DWORD> queryNumber(DWORD what) {
    DWORD number = 0;
    DWORD size = sizeof number;
    if (!query(what | HTTP_QUERY_FLAG_NUMBER, &number, size)) return std::nullopt;
    return number;
  }

  // In this order, so that each is closed before the one that it came from.
  InternetHandle internet_;
  InternetHandle connection_;
  InternetHandle request_;

  std::wstring host_;
  std::wstring path_;
  INTERNET_PORT port_ = 0;
  bool secure_ = false;
};

}  // namespace

std::optional<ResponseMessage> exchange(const RequestMessage& request) {
  PVWinInetConnection connection;
  if (!connection.open(request.url) || !connection.connect(toWide(request.verb))) {
    return std::nullopt;
  }
  const auto status = connection.sendRequest(joinHeaders(request.headers), request.body);
  if (!status) return std::nullopt;
  return ResponseMessage{*status, connection.readResponseHeaders(), connection.readResponseBody()};
}

std::optional<Redirect> resolveRedirect(const std::string& url, const std::string& location) {
  std::wstring target(url.size() + location.size() + INTERNET_MAX_URL_LENGTH, L'\0');
  auto length = static_cast<DWORD>(target.size());
  if (!InternetCombineUrlW(toWide(url).c_str(), toWide(location).c_str(), target.data(), &length,
                           ICU_NO_ENCODE)) {
    return std::nullopt;
  }
  // WinINet's own redirects take every header along, and a service that has moved counts on it.
  return Redirect{.url = toUtf8(target.c_str()), .keepsCredentials = true};
}

void writeToDebugger(const char* text) noexcept { OutputDebugStringA(text); }

}  // namespace velmora::host
