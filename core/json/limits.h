#pragma once

namespace velmora {

/// The most objects and arrays that may be open at once in a text; a deeper one is invalid JSON.
/// Reading recurses, and it does so on the stacks of the host's threads.
constexpr int kMaxJsonDepth = 256;

}  // namespace velmora
