#pragma once

#include <stdint.h>

// The HTTP-callback interface. The engine opens no connection itself: the host registers four
// callbacks that carry its requests, and reports on each request through seven hooks.

extern "C" {

/// The host's handle of an HTTP session. Null stands for a failure.
typedef void* velmora_http_session;

/// Passed as an `int`. The engine sends only POST and GET.
enum velmora_http_verb {
  VELMORA_HTTP_PUT = 0,
  VELMORA_HTTP_POST = 1,
  VELMORA_HTTP_GET = 2,
  VELMORA_HTTP_DELETE = 3,
  VELMORA_HTTP_HEAD = 4,
  VELMORA_HTTP_OPTIONS = 5,
  VELMORA_HTTP_PATCH = 6,
};

/// A request header. Both texts end in a NUL.
struct velmora_http_header {
  char name[1024];
  char value[8192];
};

/// A response header in UTF-8. The host owns the texts, which need only last for the call.
struct velmora_http_header_pair {
  const char* name;
  const char* value;
};

typedef velmora_http_session (*velmora_http_new_session_callback)();

/// No hook of the session may run once this has returned.
typedef void (*velmora_http_delete_session_callback)(velmora_http_session session);

/// Takes a request and writes an id other than 0 for it. Gives 0, or a `velmora::HttpErrorCode`,
/// after which `context` is gone and no hook may be called with it. `flag` has no meaning yet.
typedef int (*velmora_http_send_request_callback)(velmora_http_session session, int verb,
                                                  const char* url, int flag, void* context,
                                                  uint32_t* requestId);

/// Gives a `velmora::HttpErrorCode`. Cancelled or not, the request ends with its completion hook.
typedef int (*velmora_http_cancel_request_callback)(velmora_http_session session,
                                                    uint32_t requestId);

// The setters are thread-safe, also while requests run, and give 0. Null clears a callback.

int velmora_http_setNewSessionCallback(velmora_http_new_session_callback callback);
int velmora_http_setDeleteSessionCallback(velmora_http_delete_session_callback callback);
int velmora_http_setSendRequestCallback(velmora_http_send_request_callback callback);
int velmora_http_setCancelRequestCallback(velmora_http_cancel_request_callback callback);

// The hooks of a request are called one at a time in the order below, from within the send
// callback or later from any thread. Those for the two bodies and the response headers may be left
// out. Each gives 0 or a `velmora::ErrorCode`, and none throws.

/// Fills `headers` and writes their `count`. A header too long for a record is left out; if there
/// are more than `maxCount`, all are.
int velmora_http_onRequestHeaders(velmora_http_session session, velmora_http_header* headers,
                                  uint32_t maxCount, uint32_t* count, void* context);

/// Leaves `length` as it is if the request has been cancelled.
int velmora_http_onRequestBodyLength(velmora_http_session session, uint64_t* length, void* context);

/// Copies up to `capacity` bytes of the body from `offset` on and writes their number, which is 0
/// at the end. Leaves `length` as it is if the request has been cancelled.
int velmora_http_onRequestBody(velmora_http_session session, uint64_t offset, void* buffer,
                               uint64_t* length, uint64_t capacity, void* context);

int velmora_http_onStatusLine(velmora_http_session session, const char* version, int status,
                              const char* reason, void* context);

int velmora_http_onResponseHeaders(velmora_http_session session,
                                   const velmora_http_header_pair* headers, uint32_t count,
                                   void* context);

/// Once for each piece of the body.
int velmora_http_onResponseBody(velmora_http_session session, uint64_t offset, const char* data,
                                uint64_t length, void* context);

/// Exactly once, and last: `context` is gone afterwards. `status` is a `velmora::HttpErrorCode`.
int velmora_http_onCompletion(velmora_http_session session, int status, const char* message,
                              void* context);

}  // extern "C"
