#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "ingest/event/pipelinekind.h"
#include "ingest/event/statistics.h"

namespace velmora {

/// The content of a batch, in the order of the store.
struct BatchEvents {
  /// As they were submitted.
  std::deque<std::string> valid;
  /// Records that do not decrypt to a JSON object in UTF-8, as they were stored.
  std::deque<std::string> invalid;
};

/// Gives the text that is sent for a stored event.
using TransformCallback = std::function<std::string(std::string event, bool addUserEntities)>;

/// Counts what became of events and requests. `folderName` names the store's instance folder.
using DebugCallback =
    std::function<void(std::string_view folderName, PipelineKind kind, debug::Item item,
                       debug::Action action, debug::Reason reason, std::uint64_t count)>;

/// Takes back a batch that failed for good or, without an error, the invalid records of one that
/// was delivered. Runs on the pipeline's engine, and may submit to any line.
///
/// It removes from `events` each entry that it has taken. If it leaves any, by throwing or
/// otherwise, a failed batch stays stored, and only those entries are sent or offered again.
using ErrorCallback = std::function<void(std::error_code error, BatchEvents& events)>;

/// Told whenever a flush check finds the store empty, on the thread of that check. It must neither
/// change the pipeline's state nor destroy it.
using EmptyCallback = std::function<void()>;

}  // namespace velmora
