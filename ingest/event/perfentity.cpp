/*
 * Writes the CPU and memory samples as one JSON object, each series with its interval, start, end
 * and two parallel columns.
 */
#include "ingest/event/perfentity.h"

#include <string_view>

#include "core/json/writer.h"
#include "core/utils/timestamp.h"

namespace velmora {
namespace {

using profiler::Sample;
using profiler::SampleSeries;

// The member pointer picks the column, so entry n of both columns comes from the same sample:
// usages 1 and 2 with durations 5 and 6 give [1, 2] and [5, 6].
void writeColumn(JsonWriter& writer, std::string_view name, const SampleSeries& series,
                 double Sample::*field) {
  writer.startArray(name);
  for (const Sample& sample : series.samples) writer.addDouble(sample.*field);
  writer.endArray(true);
}

void writeSampleSeries(JsonWriter& writer, std::string_view name, const SampleSeries& series) {
  if (series.samples.empty()) return;
  writer.startObject(name);
  writer.addInt("interval", series.interval.count());
  writer.addString("dts_start", formatUtcTimestamp(series.start));
  writer.addString("dts_end", formatUtcTimestamp(series.end));
  writeColumn(writer, "usage", series, &Sample::usage);
  writeColumn(writer, "duration", series, &Sample::duration);
  writer.endObject(true);
}

}  // namespace

void writePerfEntity(JsonWriter& writer, const profiler::Samples& samples) {
  writer.startObject("entity.perf");
  writeSampleSeries(writer, "cpu_sampling", samples.cpu);
  writeSampleSeries(writer, "memory_sampling", samples.memory);
  // False when both series are empty, which is what leaves the whole entity out.
  writer.endObject(!samples.cpu.samples.empty() || !samples.memory.samples.empty());
}

}  // namespace velmora
