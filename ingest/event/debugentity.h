#pragma once

#include "ingest/event/statistics.h"

namespace velmora {

class JsonWriter;

/// Adds "entity.debug": the counters by namespace, kind, item, action and reason. Below the
/// namespaces, whatever has counted nothing is left out.
void writeDebugEntity(JsonWriter& writer, const debug::CacheStatistics& statistics);

}  // namespace velmora
