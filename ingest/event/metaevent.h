#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "core/profiler/sampler.h"
#include "ingest/event/statistics.h"

namespace velmora {

/// A report of the engine on itself, ready to be submitted to a meta line.
struct MetaEvent {
  std::string json;
};

// An empty text leaves its attribute out. `isComponent` is false for the instance of the host
// application itself.

/// `statistics` tells what the stores hold as the instance starts.
MetaEvent createLifecycleInitEvent(bool isComponent, const std::string& configGuid,
                                   const debug::CacheStatistics& statistics);

/// `statistics` tells what the instance leaves unsent.
MetaEvent createLifecycleExitEvent(bool isComponent, const std::string& configGuid,
                                   const debug::CacheStatistics& statistics);

/// Something has gone wrong with `count` events of an instance.
MetaEvent createLifecycleWarningEvent(bool isComponent, std::string_view type,
                                      std::string_view subtype, std::size_t count);

MetaEvent createHeartbeatEvent(const debug::CacheStatistics& statistics,
                               const profiler::Samples& samples);

/// `source`, a store or the log, has dropped `count` events or files from a folder that held
/// `folderSize` bytes.
MetaEvent createDiskWarningEvent(std::string_view source, std::string_view reason,
                                 std::uint64_t count, std::uint64_t folderSize);

/// How a call to `service` ended. The message of `error` stands in for an empty `text`.
MetaEvent createServiceCallEvent(std::string_view service, const std::error_code& error,
                                 std::string_view text);

}  // namespace velmora
