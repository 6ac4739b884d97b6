/*
 * Tests how Sampler gathers CPU and memory samples, by timer and at each stop(). With an interval
 * of one hour the timer stays silent, so start(), some measured work and stop() yield exactly one
 * sample per kind. takeSamples() hands over both series and empties them but keeps their start and
 * end times. Usage is compared with the CPU time that burnCpu() really spends.
 */
#include "core/profiler/sampler.h"

#include <gmock/gmock.h>

#include "core/sysinfo/sysinfo.h"
#include "tests/support/waiting.h"

namespace velmora::profiler {
namespace {

using namespace std::chrono_literals;
using testing::IsEmpty;
using testing::SizeIs;

// Spins until the process has used this much CPU time. Waiting by the wall clock could end early
// on a busy machine, where the process gets less than its share.
void burnCpu(std::chrono::duration<double> amount) {
  const auto goal = sysinfo::getProcessCpuTime() + amount;
  while (sysinfo::getProcessCpuTime() < goal) {
  }
}

TEST(SamplerTest, SamplesEachKindAtItsOwnInterval) {
  for (const bool cpuIsFast : {true, false}) {
    SCOPED_TRACE(cpuIsFast);
    // The arguments are interval and maximum count for CPU, then the same two for memory.
    Sampler sampler(cpuIsFast ? 1ms : 1h, 100, cpuIsFast ? 1h : 1ms, 100);
    sampler.start();
    std::size_t taken = 0;
    EXPECT_TRUE(test::eventually([&] {
      const auto [cpu, memory] = sampler.takeSamples();
      const SampleSeries& fast = cpuIsFast ? cpu : memory;
      const SampleSeries& slow = cpuIsFast ? memory : cpu;
      EXPECT_EQ(fast.interval, 1ms);
      EXPECT_THAT(slow.samples, IsEmpty());
      EXPECT_EQ(slow.end, TimePoint());
      // Each take empties the series, so the sizes are added up until three samples have come.
      return (taken += fast.samples.size()) >= 3;
    }));
  }
}

TEST(SamplerTest, EachSampleCoversOnlyTheTimeSinceTheOneBefore) {
  // Gives the process CPU time from before the sampler exists. A first sample that wrongly
  // included it would push the sum below above what was used since.
  burnCpu(50ms);
  Sampler sampler(1h, 12, 1h, 12);
  const auto cpuBefore = sysinfo::getProcessCpuTime();
  const auto before = std::chrono::steady_clock::now();
  sampler.start();
  burnCpu(50ms);
  sampler.stop();
  // A second stop adds another sample, which covers just the moment since the first.
  sampler.stop();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - before;
  const auto used = sysinfo::getProcessCpuTime() - cpuBefore;

  const auto [cpu, memory] = sampler.takeSamples();
  ASSERT_THAT(cpu.samples, SizeIs(2));
  ASSERT_THAT(memory.samples, SizeIs(2));
  // The margin of 1 ms below the 50 ms burnt allows for the resolution of the clocks.
  EXPECT_GT(cpu.samples[0].usage, 0.049);
  EXPECT_LT(cpu.samples[0].usage + cpu.samples[1].usage, used.count() + 0.001);
  EXPECT_GT(memory.samples[0].usage, 0);
  for (const auto& samples : {cpu.samples, memory.samples}) {
    EXPECT_GT(samples[0].duration, 0.01);
    EXPECT_LE(samples[0].duration + samples[1].duration, elapsed.count());
  }
}

TEST(SamplerTest, KeepsTheLatestSamplesAndTheTimeOfTheFirstUntilTheyAreTaken) {
  // Room for two CPU samples and for no memory samples.
  Sampler sampler(1h, 2, 1h, 0);
  const auto sampleAfter = [&](std::chrono::milliseconds work) {
    sampler.start();
    burnCpu(work);
    sampler.stop();
  };
  sampleAfter(0ms);
  const TimePoint afterFirst = getCurrentTime();
  sampleAfter(50ms);
  sampleAfter(50ms);

  const auto [cpu, memory] = sampler.takeSamples();
  const auto busy = testing::Field(&Sample::usage, testing::Gt(0.049));
  // Of the three samples, with 0, 50 and 50 ms of work, the idle first one was dropped.
  EXPECT_THAT(cpu.samples, ElementsAre(busy, busy));
  // The start still belongs to the dropped first sample. Memory, which can keep nothing, has a
  // later start.
  EXPECT_LE(cpu.start, afterFirst);
  EXPECT_GT(cpu.end, afterFirst);
  EXPECT_THAT(memory.samples, IsEmpty());
  EXPECT_GT(memory.start, afterFirst);

  const SampleSeries again = sampler.takeSamples().cpu;
  EXPECT_THAT(again.samples, IsEmpty());
  EXPECT_EQ(again.start, cpu.start);
  EXPECT_EQ(again.end, cpu.end);

  // After a take, the next sample begins a new series, which starts no earlier than the last one
  // ended.
  sampleAfter(0ms);
  EXPECT_GE(sampler.takeSamples().cpu.start, cpu.end);
}

}  // namespace
}  // namespace velmora::profiler
