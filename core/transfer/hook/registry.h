#pragma once

#include <atomic>

#include "core/transfer/hook/callbacks.h"

namespace velmora::transfer {

/// What the host has registered. It may change at any time, so each use reads a callback once.
struct HostCallbacks {
  std::atomic<velmora_http_new_session_callback> newSession = nullptr;
  std::atomic<velmora_http_delete_session_callback> deleteSession = nullptr;
  std::atomic<velmora_http_send_request_callback> sendRequest = nullptr;
  std::atomic<velmora_http_cancel_request_callback> cancelRequest = nullptr;
};

inline constinit HostCallbacks hostCallbacks;

}  // namespace velmora::transfer
