/*
 * Registers the benchmarks, runs them in a temporary folder and sets their results against target
 * ratios. `registerAll` fixes the order and the iteration counts. While the runs go by, `Reporter`
 * files every counter under the benchmark's name, so the rounds of one benchmark gather in one
 * list. After the last run `printSummary` reduces each list to its median and prints the
 * comparisons; it needs the results of all the benchmarks.
 */
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace velmora::bench {
namespace {

/// The timed benchmarks take turns, so that a busy moment of the machine does not fall on one.
constexpr int kRounds = 7;
constexpr int kEventsPerRound = 20'000;
constexpr int kThreads = 4;

/// Prints every run as usual, and keeps its counters for the summary.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      for (const auto& [counter, value] : run.counters) {
        // The function name is the registered name without the suffixes for arguments, iterations
        // and threads, so `printSummary` can look it up as plain "submit".
        values_[{run.run_name.function_name, counter}].push_back(value);
      }
    }
  }

  void printSummary() {
    const double floor = microsecondsPerEvent("floor");
    const double submit = microsecondsPerEvent("submit");
    std::printf("\nMedians of %d rounds: the floor takes %.1f us, a submission %.1f us.\n\n",
                kRounds, floor, submit);

    const auto row = [](const char* what, double value, const char* bar) {
      std::printf("%-48s %6.2f   %s\n", what, value, bar);
    };
    row("submission / floor", submit / floor, "at most 3");
    // Items are summed over the threads and divided by wall time, so a value below 1 means that
    // four threads together store events faster than one.
    row("four threads / one thread, time per event",
        microsecondsPerEvent("submit_threads") / submit, "at most 1");
    row("submission with a backlog / without", microsecondsPerEvent("submit_backlog") / submit,
        "at most 1.2");
    row("drain / submission, time per event", microsecondsPerEvent("drain") / submit, "at most 2");
    row("peak memory with a backlog, MiB", median("footprint", "peak_MiB"), "under 24");
    row("wake-ups while idle", median("idle", "wake_ups"), "none");
  }

 private:
  double median(const std::string& benchmark, const std::string& counter) {
    // Throws `std::out_of_range` if the benchmark has not run or lacks the counter.
    std::vector<double>& values = values_.at({benchmark, counter});
    std::ranges::sort(values);
    // Seven rounds give index 3, the middle one; a benchmark that runs once gives its only value.
    return values[values.size() / 2];
  }

  double microsecondsPerEvent(const std::string& benchmark) {
    // A rate of 50,000 events per second becomes 20 microseconds per event.
    return 1e6 / median(benchmark, "items_per_second");
  }

  std::map<std::pair<std::string, std::string>, std::vector<double>> values_;
};

// The fixed iteration count keeps the benchmark library from repeating a function to find its own.
// Real time is needed because the work of other threads and waits for the disk would not show in
// this thread's CPU time.
auto* add(const char* name, void (*function)(benchmark::State&), int iterations) {
  return benchmark::RegisterBenchmark(name, function)->Iterations(iterations)->UseRealTime();
}

// The backlog reaches `startLibrary` as `state.range(0)` and is stored there, before the timing
// starts.
auto* addOnLibrary(const char* name, void (*function)(benchmark::State&), int iterations,
                   int backlog = 0) {
  return add(name, function, iterations)->Arg(backlog)->Setup(startLibrary)->Teardown(stopLibrary);
}

void registerAll() {
  // These come first, before the others have raised the peak and left timers behind.
  addOnLibrary("footprint", footprint, kBacklog);
  add("idle", idle, 1);
  for (int round = 0; round < kRounds; ++round) {
    add("floor", floor, kEventsPerRound);
    addOnLibrary("submit", submit, kEventsPerRound);
    // Each thread gets 5,000 iterations, so the four together submit the same 20,000 events as the
    // single thread.
    addOnLibrary("submit_threads", submit, kEventsPerRound / kThreads)->Threads(kThreads);
    addOnLibrary("submit_backlog", submit, kEventsPerRound, kBacklog);
    add("drain", drain, 1);
  }
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  // Static, so that it is removed only after whatever the engine does at exit.
  static const velmora::test::TempDir sandbox;
  // Comes before any benchmark, because their cleanup deletes the whole app data directory and
  // must not find the user's own there.
  velmora::test::redirectUserFolders(sandbox.path());

  benchmark::Initialize(&argc, argv);
  velmora::bench::registerAll();
  velmora::bench::Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // With a filter some benchmarks have no values, and the lookup in `median` would throw.
  if (benchmark::GetBenchmarkFilter().empty()) reporter.printSummary();
}
