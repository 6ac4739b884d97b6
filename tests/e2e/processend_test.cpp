#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "tests/e2e/hosttest.h"
#include "tests/support/childprocess.h"
#include "tests/support/waiting.h"

// Each child is a host that ends in one way or another. It names the events that it may count on,
// and the test, as the next run of that host, has them delivered.

namespace velmora::test {
namespace {

/// A code of the host's own, which must come through however the library winds up.
constexpr int kExitCode = 42;

/// A child's side of a scenario. Never destroyed, as it is in use until the process is gone.
class Host {
 public:
  explicit Host(const Arguments& arguments) : configGuid_(arguments.at(0)), cue_(arguments.at(1)) {}

  void start(const StartOptions& options = {}) const {
    require(library.start(configGuid_, options) == PVResultOk);
  }

  void submit(int count) const {
    for (int i = 0; i < count; ++i) {
      const std::string label = generateGuid();
      require(library.submit(label) == PVResultOk);
      tellParent(label);
    }
  }

  /// Leaves an event in the cache, if that is open.
  void cache(bool countOnIt = true) const {
    const std::string label = generateGuid();
    if (library.cache(label.c_str()) != PVNoCachedEvent && countOnIt) tellParent(label);
  }

  /// Goes online and waits until the test has seen a request.
  void goOnlineUntilCue() const {
    require(library.PVSetVelmoraOnline() == PVResultOk);
    tellParent(kAwaitingCue);
    require(eventually([this] { return std::filesystem::exists(cue_); }));
  }

  static void require(bool condition) {
    if (!condition) std::abort();
  }

  static constexpr char kAwaitingCue[] = "awaiting the cue";

  Library library;

 private:
  const std::string configGuid_;
  const std::filesystem::path cue_;
};

class ProcessEndTest : public HostTest {
 protected:
  /// Runs a host to its end, which must be prompt and clean.
  void runHost(const std::string& role, const std::string& variant = "") {
    SCOPED_TRACE(role + " " + variant);
    const TempDir folder;
    const auto cue = folder.path() / "cue";
    const std::size_t requestsBefore = service.requests().size();
    auto host = ChildProcess::playing(role, {configGuid, cue.string(), variant});

    auto lastHeard = std::chrono::steady_clock::now();
    while (const auto line = host.readLine()) {
      if (*line == Host::kAwaitingCue) {
        ASSERT_TRUE(eventually([&] { return service.requests().size() > requestsBefore; }));
        writeFile(cue, "");
      } else {
        promised_.push_back(*line);
      }
      lastHeard = std::chrono::steady_clock::now();
    }
    EXPECT_EQ(host.wait(), kExitCode);
    // Less than a request takes to time out.
    EXPECT_LT(std::chrono::steady_clock::now() - lastHeard, std::chrono::seconds(45));
  }

  void expectNothingLost() {
    ASSERT_FALSE(promised_.empty());
    ASSERT_EQ(start(), PVResultOk);
    EXPECT_TRUE(deliver(promised_));
  }

  /// For the scenarios whose outcome depends on where the threads happen to stand.
  static constexpr int kRounds = 5;

 private:
  Labels promised_;
};

VELMORA_CHILD_ROLE(endQuietly) {
  Host host(arguments);
  const std::string& ending = arguments.at(2);
  host.cache();
  host.start({.sdkLog = true, .hostLog = 1});
  host.submit(3);
  host.cache();

  if (ending.starts_with("shut down")) host.library.PVExitVelmora();
  if (ending.ends_with("unload")) {
    host.library.unload();
    // Whatever the pool still has to do needs the library's code; so does a second life.
    Host again(arguments);
    again.start();
    again.submit(3);
    if (ending.starts_with("shut down")) again.library.PVExitVelmora();
  }
  std::exit(kExitCode);
}

TEST_F(ProcessEndTest, KeepsStoredAndCachedEventsWithOrWithoutAShutdownOrAnUnload) {
  for (const char* ending : {"just exit", "shut down", "shut down and unload", "unload"}) {
    runHost("endQuietly", ending);
  }
  expectNothingLost();
}

const std::map<std::string, void (*)(const Host&)> kFirstCalls = {
    {"init", [](const Host& host) { host.library.start("", {}); }},
    {"online", [](const Host& host) { host.library.PVSetVelmoraOnline(); }},
    {"offline", [](const Host& host) { host.library.PVSetVelmoraOffline(); }},
    {"token", [](const Host& host) { host.library.PVSetAccessToken("token"); }},
    {"profile", [](const Host& host) { host.library.PVSetKVRProfile("{}"); }},
    {"guid", [](const Host& host) { host.library.PVGetVelmoraSessionGUID(); }},
    {"submit", [](const Host& host) { host.library.submit("early"); }},
    {"cache", [](const Host& host) { host.cache(/*countOnIt=*/false); }},
    {"column",
     [](const Host& host) { host.library.PVUpdateCustomColumnOfCachedEvent(1, "a", ""); }},
    {"archive", [](const Host& host) { host.library.PVSubmitArchivedEvent(1); }},
    {"flush", [](const Host& host) { host.library.PVVelmoraIngestFlush(); }},
    {"stop", [](const Host& host) { host.library.PVVelmoraIngestStop(); }},
    {"exit", [](const Host& host) { host.library.PVExitVelmora(); }},
};

VELMORA_CHILD_ROLE(callOneExportAndUnload) {
  Host host(arguments);
  kFirstCalls.at(arguments.at(2))(host);
  host.library.unload();
  return kExitCode;
}

VELMORA_CHILD_ROLE(callOneExportAndStart) {
  const Host host(arguments);
  kFirstCalls.at(arguments.at(2))(host);
  host.start();
  host.cache();
  host.submit(1);
  std::exit(kExitCode);
}

TEST_F(ProcessEndTest, EndsCleanlyWhicheverExportCameFirst) {
  for (const auto& [name, call] : kFirstCalls) {
    runHost("callOneExportAndUnload", name);
    runHost("callOneExportAndStart", name);
  }
  expectNothingLost();
}

VELMORA_CHILD_ROLE(callFromAnExitHandler) {
  // As the destructor of one of the host's globals would: arranged first, and so run last.
  static const Host* lateHost = nullptr;
  std::atexit([] {
    lateHost->library.start("late", {.commonData = "[]"});
    for (const auto& [name, call] : kFirstCalls) call(*lateHost);
  });

  const Host host(arguments);
  lateHost = &host;
  host.start({.sdkLog = true, .hostLog = 1});
  host.submit(1);
  host.cache();
  std::exit(kExitCode);
}

TEST_F(ProcessEndTest, BearsCallsFromTheHostsOwnExitHandler) {
  runHost("callFromAnExitHandler");
  expectNothingLost();
}

VELMORA_CHILD_ROLE(exitWhileSending) {
  const Host host(arguments);
  const std::string& situation = arguments.at(2);
  host.start();
  host.submit(situation == "drain" ? 12 * kBatchSize : kBatchSize);
  // A thread that is ended within a lock leaves no way to store the event.
  host.cache(situation == "stalled" || !exitEndsThreadsFirst());
  host.goOnlineUntilCue();

  std::optional<std::thread> waiter;
  if (situation == "going offline") waiter.emplace(host.library.PVSetVelmoraOffline);
  if (situation == "shutting down") waiter.emplace(host.library.PVExitVelmora);
  if (waiter) waiter->detach();
  std::exit(kExitCode);
}

TEST_F(ProcessEndTest, DoesNotWaitForAStalledRequest) {
  service.answerAtRandom(0, {Reply(200).stalled()});
  for (const char* situation : {"stalled", "going offline", "shutting down"}) {
    runHost("exitWhileSending", situation);
  }
  EXPECT_THAT(service.events(), testing::IsEmpty());
  service.answerNormally();
  expectNothingLost();
}

TEST_F(ProcessEndTest, LosesNothingInTheMiddleOfADrain) {
  for (int round = 0; round < kRounds; ++round) runHost("exitWhileSending", "drain");
  expectNothingLost();
}

VELMORA_CHILD_ROLE(exitWhileThreadsCall) {
  const Host host(arguments);
  host.start({.sdkLog = arguments.at(2) == "logged", .hostLog = arguments.at(2) == "logged"});
  host.cache(!exitEndsThreadsFirst());

  struct Submitter {
    std::string labelOf(int number) const { return prefix + std::to_string(number); }

    const std::string prefix = generateGuid();
    std::atomic<int> accepted = 0;
  } submitters[3];

  for (Submitter& submitter : submitters) {
    std::thread([&] {
      for (;;) {
        if (host.library.submit(submitter.labelOf(submitter.accepted)) == PVResultOk) {
          ++submitter.accepted;
        }
        std::this_thread::yield();
      }
    }).detach();
  }
  std::thread([&] {
    for (;;) {
      host.library.PVSetVelmoraOnline();
      host.library.PVSubmitArchivedEvent(host.library.cache(""));
      host.library.PVSetVelmoraOffline();
    }
  }).detach();

  // Only the latest are named, and in one write, or the threads could outrun the naming.
  Host::require(eventually([&] {
    return std::ranges::all_of(submitters, [](auto& one) { return one.accepted >= kBatchSize; });
  }));
  std::string lines;
  for (const Submitter& submitter : submitters) {
    const int end = submitter.accepted;
    for (int i = end - kBatchSize; i < end; ++i) lines += submitter.labelOf(i) + '\n';
  }
  lines.pop_back();
  tellParent(lines);
  std::exit(kExitCode);
}

TEST_F(ProcessEndTest, LosesNothingWhileOtherThreadsStillCall) {
  for (int round = 0; round < kRounds; ++round) {
    runHost("exitWhileThreadsCall", round % 2 ? "logged" : "quiet");
  }
  expectNothingLost();
}

}  // namespace
}  // namespace velmora::test
