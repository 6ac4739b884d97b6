#pragma once

namespace velmora::host {

/// Gives the engine the four callbacks that carry its HTTP requests. Only the first call of a
/// process does anything, and calls may race.
///
/// A request runs to its end within the send callback and cannot be cancelled. Once the process
/// has begun to exit, no further one is sent.
void registerHttpCallbacksOnce();

}  // namespace velmora::host
