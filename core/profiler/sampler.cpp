#include "core/profiler/sampler.h"

#include <algorithm>
#include <utility>

#include "core/logging/log.h"
#include "core/sysinfo/sysinfo.h"

namespace velmora::profiler {
namespace {

constexpr char kTag[] = "sampler";

SampleSeries take(SampleSeries& series) {
  return {series.interval, series.start, series.end, std::exchange(series.samples, {})};
}

}  // namespace

Sampler::Track::Track(std::chrono::milliseconds interval, std::uint64_t count) : capacity(count) {
  series.interval = interval;
}

Sampler::Sampler(std::chrono::milliseconds cpuSampleInterval, std::uint64_t cpuSampleCount,
                 std::chrono::milliseconds memorySampleInterval, std::uint64_t memorySampleCount)
    : cpu_(cpuSampleInterval, cpuSampleCount), memory_(memorySampleInterval, memorySampleCount) {
  VELMORA_LOG(Info, kTag) << "Initializing Sampler";
}

void Sampler::start() {
  cpuBaseline_ = sysinfo::getProcessCpuTime();
  cpu_.lastTick = memory_.lastTick = Clock::now();
  engine_.start();
  scheduleCpuSampling();
  scheduleMemorySampling();
  VELMORA_LOG(Info, kTag) << "Started Sampler";
}

void Sampler::stop() {
  engine_.stop();
  sampleCpu();
  sampleMemory();
  VELMORA_LOG(Info, kTag) << "Stopped Sampler";
}

Samples Sampler::takeSamples() {
  const std::lock_guard lock(mutex_);
  return {take(cpu_.series), take(memory_.series)};
}

void Sampler::scheduleCpuSampling() {
  engine_.schedule(cpu_.series.interval, [this] {
    sampleCpu();
    scheduleCpuSampling();
  });
}

void Sampler::scheduleMemorySampling() {
  engine_.schedule(memory_.series.interval, [this] {
    sampleMemory();
    scheduleMemorySampling();
  });
}

void Sampler::sampleCpu() {
  const auto cpuTime = sysinfo::getProcessCpuTime();
  const auto used = cpuTime - std::exchange(cpuBaseline_, cpuTime);
  record(cpu_, std::max(used.count(), 0.0));
}

void Sampler::sampleMemory() { record(memory_, sysinfo::getProcessMemory()); }

void Sampler::record(Track& track, double usage) {
  const TimePoint time = getCurrentTime();
  const Clock::time_point tick = Clock::now();
  const std::chrono::duration<double> duration = tick - std::exchange(track.lastTick, tick);

  const std::lock_guard lock(mutex_);
  SampleSeries& series = track.series;
  series.end = time;
  if (series.samples.empty()) series.start = time;
  series.samples.push_back({usage, duration.count()});
  if (series.samples.size() > track.capacity) series.samples.pop_front();
}

}  // namespace velmora::profiler
