/*
 * Measures the library through its public interface. `startLibrary` and `stopLibrary` frame each
 * run as setup and teardown, so the stored backlog and the cleanup stay outside the timing.
 * Between them `submit` sends the same event over and over, possibly from several threads at once,
 * and `footprint` does likewise before it reads the peak memory.
 */
#include <pexavelmora.h>
#include <sys/resource.h>

#include "bench/benchmarks.h"
#include "core/filesystem/filesystem.h"

namespace velmora::bench {
namespace {

void submitOne() {
  PVEventData event{.eventWorkflow = "Drawing",
                    .eventSubcategory = "Canvas",
                    .eventType = "click",
                    .eventSubtype = "brush",
                    .eventCount = "12",
                    .eventValue = "round",
                    .eventPagename = "main",
                    .contentId = "sketch-1",
                    .contentName = "Untitled",
                    .uiViewType = "toolbar"};
  check(PVSubmitEvent(&event));
}

}  // namespace

// Deletes the directory as a whole, so the library must have exited first; `stopLibrary` keeps to
// that order.
void removeStoredEvents() { Filesystem::removeAll(Filesystem::getAppDataDirectory(false)); }

void startLibrary(const benchmark::State& state) {
  check(PVInitPexaVelmora("submit", PVEnvironmentProd, "bench", "key", PVSourceTypeHost,
                          PVSourceCategoryDesktop, PVConsentDefault, /*sdkLog=*/false, "",
                          /*batch=*/1, /*auth=*/0, PVValidationAlways, /*hostLog=*/0, nullptr));
  for (auto stored = state.range(0); stored > 0; --stored) submitOne();
}

void stopLibrary(const benchmark::State& /*state*/) {
  check(PVExitVelmora());
  removeStoredEvents();
}

void submit(benchmark::State& state) {
  for (auto _ : state) submitOne();
  // Each thread reports its own iterations, and the benchmark library adds them up.
  state.SetItemsProcessed(state.iterations());
}

void footprint(benchmark::State& state) {
  submit(state);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives the peak in KiB, so 24576 becomes 24 MiB. It covers the whole life of the process
  // and never falls.
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

}  // namespace velmora::bench
