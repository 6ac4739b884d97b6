#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <system_error>

#include "core/concurrency/future.h"

namespace velmora {

/// The outcome of a task that may not have run yet.
using PendingResult = vexal::v1::future<std::error_code>;

inline constexpr auto kNoTimeout = std::chrono::milliseconds::max();

/// Blocks until `condition` holds, testing it every `period`, and logs the wait under `name`.
///
/// Gives the result of one more test after the wait, so a condition with a side effect must stay
/// true once it has held. While the process is exiting, gives true without any test.
bool waitFor(const std::function<bool()>& condition, const std::string& name,
             std::chrono::milliseconds period, std::chrono::milliseconds timeout = kNoTimeout);

/// Waits until `future` is ready. Rethrows the exception that it holds.
bool waitFor(const PendingResult& future, const std::string& name, std::chrono::milliseconds period,
             std::chrono::milliseconds timeout = kNoTimeout);

/// Waits for the value of `future`; gives `fallback` if the wait ends without one.
std::error_code waitForResult(const PendingResult& future, std::error_code fallback,
                              const std::string& name, std::chrono::milliseconds period,
                              std::chrono::milliseconds timeout = kNoTimeout);

}  // namespace velmora
