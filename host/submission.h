#pragma once

#include <pexavelmora.h>

namespace velmora::host {

/// Hands an event to the engine with the host's settings, and echoes an accepted one to the host
/// log. Results as for `PVSubmitEvent`.
int submitRecord(PVEventData* record) noexcept;

}  // namespace velmora::host
