#include "host/http/callbacks.h"

#include <atomic>
#include <cstdint>
#include <iterator>

#include "core/transfer/hook/callbacks.h"
#include "core/types/errors.h"
#include "core/utils/exceptionhelper.h"
#include "host/http/request.h"

namespace velmora::host {
namespace {

/// By `velmora_http_verb`.
constexpr const char* kVerbs[] = {"PUT", "POST", "GET", "DELETE", "HEAD", "OPTIONS", "PATCH"};

const char* verbText(int verb) {
  return kVerbs[verb >= 0 && verb < std::ssize(kVerbs) ? verb : VELMORA_HTTP_GET];
}

std::uint32_t nextRequestId() {
  static constinit std::atomic<std::uint32_t> next = 1;
  const std::uint32_t id = next++;
  // To the engine, 0 is a request that was not taken.
  return id != 0 ? id : next++;
}

velmora_http_session onHttpNewSession() {
  // A session has no state, but its handle must not be null.
  static constinit char session = 0;
  return &session;
}

void onHttpDeleteSession(velmora_http_session /*session*/) {}

int sendHttpRequest(velmora_http_session session, int verb, const char* url, int /*flag*/,
                    void* context, std::uint32_t* requestId) {
  *requestId = nextRequestId();
  const bool sent = exceptionSafeWrapper(
      false, [&] { return PVHttpRequest(session, context, verbText(verb), url).perform(); });
  return static_cast<int>(sent ? HttpErrorCode::none : HttpErrorCode::unknown);
}

int onHttpCancelRequest(velmora_http_session /*session*/, std::uint32_t /*requestId*/) {
  return static_cast<int>(HttpErrorCode::cancel_ignored);
}

void registerHttpCallbacks() {
  velmora_http_setNewSessionCallback(onHttpNewSession);
  velmora_http_setDeleteSessionCallback(onHttpDeleteSession);
  velmora_http_setSendRequestCallback(sendHttpRequest);
  velmora_http_setCancelRequestCallback(onHttpCancelRequest);
}

}  // namespace

void registerHttpCallbacksOnce() {
  [[maybe_unused]] static const bool registered = (registerHttpCallbacks(), true);
}

}  // namespace velmora::host
