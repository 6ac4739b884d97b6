#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "bench/benchmarks.h"
#include "ingest/session/configkey.h"
#include "ingest/session/velmora.h"
#include "tests/support/scriptedtransport.h"
#include "tests/support/waiting.h"

namespace velmora::bench {
namespace {

constexpr int kBatchSize = 50;

/// What the exports make of the record that the other benchmarks submit.
constexpr char kEvent[] =
    R"({"content.id":"sketch-1","content.name":"Untitled","event.category":"DESKTOP",)"
    R"("event.context_sequence":"12345","event.count":"12","event.pagename":"main",)"
    R"("event.subcategory":"Canvas","event.subtype":"brush","event.type":"click",)"
    R"("event.value":"round","event.workflow":"Drawing","ui.view_type":"toolbar"})";

/// An instance without logs or meta events, whose every request is accepted at once.
class Engine {
 public:
  explicit Engine(int backlog) {
    const char* const guid = "drain";
    check(velmora_setConfig(guid, static_cast<int>(ConfigKey::LogLevel), "off"));
    check(velmora_setConfig(guid, static_cast<int>(ConfigKey::MetaEventEnabled), "false"));
    check(velmora_setIngestConfig(guid, 0, "bench", "key", 0, 0, 0));
    IngestInstance* instance = nullptr;
    check(velmora_ingest_start(guid, nullptr, nullptr, &instance));
    for (; backlog > 0; --backlog) check(velmora_ingest_submitEvent(instance, kEvent, 1, 0, 1));
  }

  ~Engine() {
    velmora_offline();
    velmora_exit();
    removeStoredEvents();
  }

  void sendBatches(std::size_t count) {
    check(velmora_online());
    check(!test::eventually([&] { return transport_.requestCount() >= count; }));
  }

 private:
  test::ScriptedTransport transport_;
};

/// The times that any thread but this one has gone to sleep.
long backgroundSleeps() {
  rusage process{};
  rusage thread{};
  getrusage(RUSAGE_SELF, &process);
  getrusage(RUSAGE_THREAD, &thread);
  return process.ru_nvcsw - thread.ru_nvcsw;
}

}  // namespace

void drain(benchmark::State& state) {
  Engine engine(kBacklog);
  // A batch ends where a part file does, so a few more follow; they hold under 1% of the events.
  for (auto _ : state) engine.sendBatches(kBacklog / kBatchSize);
  state.SetItemsProcessed(kBacklog);
}

void idle(benchmark::State& state) {
  using namespace std::chrono_literals;
  Engine engine(kBatchSize);
  engine.sendBatches(1);
  std::this_thread::sleep_for(200ms);

  const long before = backgroundSleeps();
  for (auto _ : state) std::this_thread::sleep_for(3s);
  state.counters["wake_ups"] = static_cast<double>(backgroundSleeps() - before);
}

}  // namespace velmora::bench
