#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"
#include "core/utils/timestamp.h"

namespace velmora::profiler {

struct Sample {
  /// CPU: the seconds of processor time used during `duration`. Memory: KiB at its end.
  double usage = 0;
  /// The seconds that this sample covers, back to its predecessor.
  double duration = 0;
};

struct SampleSeries {
  std::chrono::milliseconds interval{};
  /// When the first sample since the series was last empty was taken, even if it is gone by now.
  TimePoint start{};
  /// When the latest sample was taken.
  TimePoint end{};
  /// Oldest first.
  std::deque<Sample> samples;
};

struct Samples {
  SampleSeries cpu;
  SampleSeries memory;
};

/// Records what the process costs in CPU time and memory, as two short histories fed by timers.
///
/// `takeSamples` is thread-safe; the owner serialises the rest.
class Sampler {
 public:
  Sampler(std::chrono::milliseconds cpuSampleInterval, std::uint64_t cpuSampleCount,
          std::chrono::milliseconds memorySampleInterval, std::uint64_t memorySampleCount);

  /// Measures from now on. Requires a sampler that is not running.
  void start();

  /// Ends with one more sample of each kind, for the time since the last.
  void stop();

  /// Hands over the samples gathered since the last call.
  Samples takeSamples();

 private:
  using Clock = std::chrono::steady_clock;

  struct Track {
    Track(std::chrono::milliseconds interval, std::uint64_t count);

    const std::uint64_t capacity;
    Clock::time_point lastTick;
    SampleSeries series;
  };

  void scheduleCpuSampling();
  void scheduleMemorySampling();
  void sampleCpu();
  void sampleMemory();
  void record(Track& track, double usage);

  /// Guards the series of both tracks, apart from their intervals, which never change.
  Mutex mutex_;
  Track cpu_;
  Track memory_;
  /// Like each `lastTick`, it belongs to its chain of tasks while the sampler runs.
  std::chrono::duration<double> cpuBaseline_{};
  /// Last, so that it stops before anything that its tasks use is gone.
  TaskEngine engine_{TaskEngine::Form::Plain};
};

}  // namespace velmora::profiler
