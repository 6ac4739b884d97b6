#include "core/transfer/hook/callbacks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

#include "core/logging/log.h"
#include "core/transfer/hook/registry.h"
#include "core/transfer/hook/transferengineimpl.h"
#include "core/utils/exceptionhelper.h"

namespace velmora::transfer {
namespace {

constexpr char kTag[] = "transfer";

static_assert(sizeof(velmora_http_header) == 9216, "hosts rely on the layout of the record");

/// The frame of every hook: finds the request, and keeps what its responder throws from the host.
template <typename Handler>
int runHook(const char* operation, velmora_http_session session, void* context, Handler handler) {
  return exceptionToVelmoraError([&] {
    HookContext* const request = TransferEngineImpl::validateContext(session, context);
    if (!request) return;
    try {
      handler(*request);
    } catch (...) {
      VELMORA_LOG(Error, kTag) << "Unexpected Exception in Responder::" << operation;
    }
  });
}

const char* orEmpty(const char* text) { return text ? text : ""; }

std::size_t toSize(std::uint64_t count) {
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::size_t>::max()));
}

/// Gives the number of records written.
std::uint32_t writeRecords(const http::Headers& headers, std::span<velmora_http_header> records) {
  if (headers.size() > records.size()) return 0;

  std::uint32_t count = 0;
  for (const auto& [name, value] : headers) {
    velmora_http_header& record = records[count];
    if (name.size() >= sizeof record.name || value.size() >= sizeof record.value) continue;
    std::memcpy(record.name, name.c_str(), name.size() + 1);
    std::memcpy(record.value, value.c_str(), value.size() + 1);
    ++count;
  }
  return count;
}

http::Headers readPairs(std::span<const velmora_http_header_pair> pairs) {
  http::Headers headers;
  for (const auto& [name, value] : pairs) headers.emplace(orEmpty(name), orEmpty(value));
  return headers;
}

}  // namespace
}  // namespace velmora::transfer

using namespace velmora::transfer;

int velmora_http_setNewSessionCallback(velmora_http_new_session_callback callback) {
  hostCallbacks.newSession = callback;
  return 0;
}

int velmora_http_setDeleteSessionCallback(velmora_http_delete_session_callback callback) {
  hostCallbacks.deleteSession = callback;
  return 0;
}

int velmora_http_setSendRequestCallback(velmora_http_send_request_callback callback) {
  hostCallbacks.sendRequest = callback;
  return 0;
}

int velmora_http_setCancelRequestCallback(velmora_http_cancel_request_callback callback) {
  hostCallbacks.cancelRequest = callback;
  return 0;
}

int velmora_http_onRequestHeaders(velmora_http_session session, velmora_http_header* headers,
                                  uint32_t maxCount, uint32_t* count, void* context) {
  return runHook("onAddHeaders", session, context, [&](HookContext& request) {
    velmora::http::Headers wanted;
    request.responder->onAddHeaders(wanted);
    *count = writeRecords(wanted, {headers, maxCount});
  });
}

int velmora_http_onRequestBodyLength(velmora_http_session session, uint64_t* length,
                                     void* context) {
  return runHook("onRequestBodyContentLength", session, context, [&](HookContext& request) {
    request.responder->onRequestBodyContentLength(*length);
  });
}

int velmora_http_onRequestBody(velmora_http_session session, uint64_t offset, void* buffer,
                               uint64_t* length, uint64_t capacity, void* context) {
  return runHook("onRequestBody", session, context, [&](HookContext& request) {
    request.responder->onRequestBody(offset, {static_cast<char*>(buffer), toSize(capacity)},
                                     *length);
  });
}

int velmora_http_onStatusLine(velmora_http_session session, const char* version, int status,
                              const char* reason, void* context) {
  return runHook("onStatusLine", session, context, [&](HookContext& request) {
    request.responder->onStatusLine(orEmpty(version), status, orEmpty(reason));
  });
}

int velmora_http_onResponseHeaders(velmora_http_session session,
                                   const velmora_http_header_pair* headers, uint32_t count,
                                   void* context) {
  return runHook("onResponseHeaders", session, context, [&](HookContext& request) {
    request.responder->onResponseHeaders(readPairs({headers, count}));
  });
}

int velmora_http_onResponseBody(velmora_http_session session, uint64_t offset, const char* data,
                                uint64_t length, void* context) {
  return runHook("onResponseBody", session, context, [&](HookContext& request) {
    request.responder->onResponseBody(offset, {data, toSize(length)});
  });
}

int velmora_http_onCompletion(velmora_http_session session, int status, const char* message,
                              void* context) {
  return runHook("onCompletion", session, context, [&](HookContext& request) {
    request.engine->completionHandler(request, status, orEmpty(message));
  });
}
