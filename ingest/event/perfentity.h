#pragma once

#include "core/profiler/sampler.h"

namespace velmora {

class JsonWriter;

/// Adds "entity.perf" with those of the two series that hold samples; nothing if neither does.
void writePerfEntity(JsonWriter& writer, const profiler::Samples& samples);

}  // namespace velmora
