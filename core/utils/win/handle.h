#pragma once

#include <windows.h>

#include <memory>

namespace velmora {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

/// Owns a kernel handle. Holds null for none, never `INVALID_HANDLE_VALUE`.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

}  // namespace velmora
