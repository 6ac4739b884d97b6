#include "ingest/event/debugentity.h"

#include "core/json/writer.h"

namespace velmora {
namespace {

using Counts = debug::CacheStatistics::Counts;

// A result of true means that there was a count to write.

bool writeDebugAction(JsonWriter& writer, const Counts& counts, PipelineKind kind, debug::Item item,
                      debug::Action action) {
  writer.startObject(debug::actionToString(action));
  std::uint64_t total = 0;
  for (const auto reason : debug::kReasons) {
    const std::uint64_t count = counts[debug::counterIndex(kind, item, action, reason)];
    if (count != 0) writer.addUint(debug::reasonToString(reason), count);
    total += count;
  }
  writer.addUint("total", total);
  writer.endObject(total != 0);
  return total != 0;
}

bool writeDebugItem(JsonWriter& writer, const Counts& counts, PipelineKind kind, debug::Item item) {
  writer.startObject(debug::itemToString(item));
  bool kept = false;
  for (const auto action : debug::kActions) {
    kept |= writeDebugAction(writer, counts, kind, item, action);
  }
  writer.endObject(kept);
  return kept;
}

void writeDebugKind(JsonWriter& writer, const Counts& counts, PipelineKind kind) {
  writer.startObject(pipelineKindToString(kind));
  bool kept = false;
  for (const auto item : debug::kItems) kept |= writeDebugItem(writer, counts, kind, item);
  writer.endObject(kept);
}

void writeDebugNamespace(JsonWriter& writer, bool primary, std::string_view name,
                         const Counts& counts) {
  writer.startObject(name);
  writer.addString("namespace", primary ? "primary" : "secondary");
  for (const auto kind : kPipelineKinds) writeDebugKind(writer, counts, kind);
  writer.endObject(true);
}

}  // namespace

void writeDebugEntity(JsonWriter& writer, const debug::CacheStatistics& statistics) {
  writer.startObject("entity.debug");
  writer.startObject("cache");
  for (const auto& [name, counts] : statistics.takeSnapshot()) {
    writeDebugNamespace(writer, name == statistics.name(), name, counts);
  }
  writer.endObject(true);
  writer.endObject(true);
}

}  // namespace velmora
