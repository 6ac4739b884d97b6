#pragma once

#include <memory>
#include <string_view>

#include "core/filesystem/lockedpath.h"
#include "ingest/event/pipelinekind.h"

namespace velmora {

// An ingest instance keeps its events in a folder that it holds locked while it lives:
//
//     <data folder>/<configGuid>/v1/<number>/anon_events
//
// Whoever locks a folder owns what is in it. The locks are all that threads and processes need to
// call these functions side by side.

/// Whether `configGuid` is one plain file name, and so can only name a folder of the engine's own.
bool isValidConfigGuid(std::string_view configGuid);

/// Locks the first folder of `configGuid` that nobody holds. If there is none, creates the one
/// with the next number or, without `createNew`, gives null.
///
/// A folder that the system refuses to lock or create ends the search: with `createNew` it throws
/// `ErrorCode::cache_lock_error`, else it gives null. Throws `ErrorCode::invalid_argument` unless
/// `isValidConfigGuid`.
std::unique_ptr<LockedPath> acquireInstanceFolder(std::string_view configGuid, bool createNew);

/// The folder of one line's event store.
Path eventsFolder(const Path& instanceFolder, PipelineKind kind, bool create = false);

/// Deletes a locked instance folder with whatever is left in it, and releases it. Close every file
/// inside it first. Gives false if the folder is still there for a later search, untouched.
bool deleteInstanceFolder(std::unique_ptr<LockedPath> folder);

}  // namespace velmora
