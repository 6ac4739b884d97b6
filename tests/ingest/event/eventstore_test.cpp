#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <random>
#include <thread>

#include "core/queue/disk_cqueue.h"
#include "core/types/errors.h"
#include "core/utils/guid.h"
#include "ingest/event/queue.h"
#include "tests/support/childprocess.h"
#include "tests/support/errors.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusedwrites.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::errorOf;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::SizeIs;

using Events = std::vector<std::string>;

/// A part holds three of the events below, and its file has 174 bytes.
constexpr StoreLimits kLimits{.partSize = 30, .folderBudget = 1'000'000, .ttl = 1h};
constexpr std::uint64_t kDataOffset = 144;

std::string event(int number) { return std::to_string(100'000 + number); }

/// Those from `first` up to, but without, `end`.
Events events(int first, int end) {
  Events made;
  for (int number = first; number < end; ++number) made.push_back(event(number));
  return made;
}

Events drain(Queue& store) {
  Events all;
  while (store.balance() > 0) {
    const Events batch = store.peek(2);
    store.pop(batch.size());
    all.insert(all.end(), batch.begin(), batch.end());
  }
  return all;
}

class EventStoreTest : public testing::Test {
 protected:
  EventStoreTest() { reopen(); }

  void reopen() {
    store.reset();
    const auto onWarning = [this](const std::string& name, const std::string& reason,
                                  std::uint64_t count, std::uint64_t size) {
      warnings.push_back(name + " " + reason + " " + std::to_string(count) + " " +
                         std::to_string(size));
    };
    store = makeEventStore(engineFolder, onWarning, "line", limits);
  }

  void push(int first, int end) {
    for (const std::string& record : events(first, end)) store->push(record);
  }

  /// The files that the manifest lists.
  std::vector<fs::path> parts() const {
    const auto manifest = QueueStorage::open(engineFolder / "manifest", std::nullopt).value();
    std::vector<fs::path> paths;
    for (const std::string& name : manifest.peek(manifest.size())) paths.push_back(folder / name);
    return paths;
  }

  static void damageFirstRecord(const fs::path& file) {
    test::patchFile(file, kDataOffset, "\xFF\xFF\xFF\xFF");
  }

  static void age(const fs::path& file) { test::setFileAge(file, 2h); }

  test::TempDir dir;
  const fs::path folder = dir.path() / "events";
  const Path engineFolder = dir.enginePath() / "events";
  test::LogCapture log{LogLevel::Info};
  StoreLimits limits = kLimits;
  std::vector<std::string> warnings;
  std::unique_ptr<Queue> store;
};

TEST_F(EventStoreTest, HasAFolderOnlyWhileItIsNeeded) {
  EXPECT_THAT(store->peek(1), IsEmpty());
  EXPECT_FALSE(exists(folder));
  push(0, 1);
  reopen();
  EXPECT_EQ(drain(*store), events(0, 1));
  store.reset();
  EXPECT_FALSE(exists(folder));

  EXPECT_THAT(log.lines(),
              ElementsAre("info: event.store: Created eventstore: num_files=0 name=line",
                          "info: event.store: pushed=1 balance=1 name=line",
                          "info: event.store: Loading eventstore: num_files=1 name=line",
                          "info: event.store: Loaded eventstore: num_events=1 name=line",
                          "info: event.store: popped=1 balance=0 name=line",
                          "info: event.store: Delete eventstore: num_events=0 name=line"));
}

TEST_F(EventStoreTest, KeepsTheOrderAcrossPartsAndRestarts) {
  push(0, 7);
  reopen();
  push(7, 9);
  const auto files = parts();
  ASSERT_THAT(files, SizeIs(3));
  EXPECT_EQ(store->balance(), 9u);

  EXPECT_EQ(store->peek(50), events(0, 3));
  store->pop(3);
  EXPECT_FALSE(exists(files[0]));
  EXPECT_EQ(drain(*store), events(3, 9));

  push(9, 12);
  EXPECT_THAT(parts(), ElementsAre(files[2]));
  EXPECT_EQ(drain(*store), events(9, 12));
}

TEST_F(EventStoreTest, RefusesExactlyTheEventsThatExceedAPart) {
  const std::string largest(kLimits.partSize - 4, 'x');
  push(0, 1);
  EXPECT_EQ(errorOf([&] { store->push(largest + "x"); }), ErrorCode::event_too_big);
  EXPECT_EQ(drain(*store), events(0, 1));

  // The head of the empty part now stands in the middle of its file.
  const auto before = parts();
  store->push(largest);
  EXPECT_THAT(parts(), testing::AllOf(SizeIs(1), before));
  EXPECT_THAT(drain(*store), ElementsAre(largest));
}

TEST_F(EventStoreTest, TakesOverPartsOfAnotherSize) {
  int next = 0;
  for (const std::uint64_t partSize : {30, 200, 10, 40}) {
    limits.partSize = partSize;
    reopen();
    push(next, next + 7);
    next += 7;
  }
  EXPECT_EQ(drain(*store), events(0, next));
}

TEST_F(EventStoreTest, PurgesTheOldestPartsWhenItStartsANewOne) {
  limits.folderBudget = 2 * 174;
  reopen();
  push(0, 7);
  const auto files = parts();
  fs::remove(files[0]);
  reopen();
  push(7, 12);
  EXPECT_THAT(warnings, ElementsAre("line Empty 1 348"));

  warnings.clear();
  age(files[1]);
  test::writeFile(folder / "unlisted", std::string(100, 'x'));
  push(12, 13);
  EXPECT_THAT(warnings, ElementsAre("line Expire 3 622", "line Overflow 3 622"));
  EXPECT_TRUE(log.contains("warn: event.store: dropped files=2 num_events=6 ttl=3600000ms name="));
  EXPECT_EQ(drain(*store), events(9, 13));
}

TEST_F(EventStoreTest, DropsNoPartForATimeOrSizeThatItCannotRead) {
  push(0, 7);
  const auto files = parts();
  store->peek(3);
  store->pop(3);
  // The oldest part is away just while the purge looks, and an expired one waits behind it.
  push(7, 12);
  age(files[2]);
  fs::rename(files[1], dir.path() / "away");
  create_directory(folder / "no file");
  push(12, 13);
  fs::rename(dir.path() / "away", files[1]);

  EXPECT_THAT(warnings, IsEmpty());
  EXPECT_EQ(drain(*store), events(3, 13));
}

TEST_F(EventStoreTest, WipesAStoreOfTooManyFilesAtLoading) {
  push(0, 7);
  // Ten times the first of these overflows to 4.
  for (const std::uint64_t budget :
       {std::numeric_limits<std::uint64_t>::max() / 10 + 1, std::uint64_t{9}}) {
    limits.folderBudget = budget;
    reopen();
    EXPECT_EQ(store->balance(), 7u);
  }
  limits.folderBudget = 8;
  reopen();
  EXPECT_TRUE(log.contains("warn: event.store: too many files: num_files=3 max_num_files=2"));
  EXPECT_FALSE(exists(folder));
  push(7, 8);
  EXPECT_EQ(drain(*store), events(7, 8));
}

TEST_F(EventStoreTest, APopNeverRemovesEventsThatWereNotPeeked) {
  const std::function<void()> takeThemAway[] = {
      [&] { age(parts()[0]); },
      [&] { store->removeStore(); },
      [&] { store->pop(3); },
      [&] {
        damageFirstRecord(parts()[0]);
        store->pop(3);
      },
  };
  for (const auto& interference : takeThemAway) {
    SCOPED_TRACE(&interference - takeThemAway);
    store->removeStore();
    push(0, 3);
    ASSERT_EQ(store->peek(3), events(0, 3));
    interference();
    push(3, 7);
    log.clear();
    store->pop(3);
    EXPECT_THAT(log.lines(), ElementsAre("info: event.store: ignore pop=3 name=line"));
    EXPECT_EQ(drain(*store), events(3, 7));
  }
}

TEST_F(EventStoreTest, ARefusedWriteCostsNoStoredEvent) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  // Each state of the store meets a disk that fails at once, in a header, in a record, and in the
  // manifest's growth.
  int next = 0;
  for (int round = 0; round < 12; ++round) {
    for (const std::uint64_t offset : {0, 100, 150, 170}) {
      const test::RefusedWrites refused(offset);
      for (int attempt = 0; attempt < 2; ++attempt) {
        if (!errorOf([&] { push(next, next + 1); })) ++next;
      }
      if (round % 2 == 1) reopen();
      ASSERT_EQ(store->balance(), static_cast<std::uint64_t>(next));
    }
    push(next, next + 1);
    ++next;
  }
  EXPECT_EQ(drain(*store), events(0, next));
}

TEST_F(EventStoreTest, FailedAttemptsToStartAPartListOneName) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  limits.partSize = 1000;
  reopen();
  const std::string large(996, 'x');
  store->push(large);
  {
    // The manifest has room, a part does not.
    const test::RefusedWrites refused(500);
    for (int attempt = 0; attempt < 4; ++attempt) {
      EXPECT_THROW(store->push(large), FQException);
      if (attempt == 1) reopen();
    }
  }
  const auto listed = parts();
  EXPECT_THAT(listed, SizeIs(2));
  store->push(large);
  EXPECT_EQ(parts(), listed);
  EXPECT_THAT(drain(*store), ElementsAre(large, large));
}

TEST_F(EventStoreTest, ReadsPastLostPartsEvenOnAFullDisk) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  push(0, 15);
  const auto files = parts();
  store.reset();
  fs::remove(files[0]);
  test::writeFile(files[1], "invalid");
  damageFirstRecord(files[2]);
  {
    const test::RefusedWrites refused;
    reopen();
    EXPECT_EQ(store->balance(), 9u);
    EXPECT_EQ(store->peek(2), events(9, 11));
    EXPECT_THROW(store->pop(2), FQException);
  }
  EXPECT_TRUE(log.contains("peek failed: truncating fq with num_events=3 batchSize=2"));
  store->pop(2);
  EXPECT_EQ(drain(*store), events(11, 15));
  EXPECT_THAT(parts(), ElementsAre(files[4]));
}

TEST_F(EventStoreTest, SurvivesDamageWhileItRuns) {
  push(0, 12);
  fs::remove(parts()[1]);
  damageFirstRecord(folder / "manifest");
  ASSERT_EQ(store->peek(3), events(0, 3));
  store->pop(3);
  EXPECT_EQ(store->peek(3), events(6, 9));
  EXPECT_EQ(store->balance(), 6u);
  reopen();
  EXPECT_EQ(drain(*store), events(6, 12));
}

TEST_F(EventStoreTest, SkipsManifestRecordsThatNameNoPart) {
  push(0, 6);
  const auto files = parts();
  store.reset();
  const std::string victim = generateGuid().substr(3);
  test::writeFile(dir.path() / victim, "precious");
  {
    const std::string first = files[0].filename().string();
    auto manifest = QueueStorage::create(engineFolder / "manifest", std::nullopt);
    for (const std::string& name : Events{"../" + victim, first, "manifest", "\xFF", first,
                                          files[1].filename().string(), ""}) {
      manifest.push(name);
    }
  }
  reopen();
  push(6, 8);
  EXPECT_EQ(drain(*store), events(0, 8));
  EXPECT_THAT(parts(), SizeIs(1));
  EXPECT_EQ(test::readFile(dir.path() / victim), "precious");
}

TEST_F(EventStoreTest, RandomDamageCostsOnlyItsPartAndNoLaterEvent) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    push(0, 7 + round % 3);
    auto files = parts();
    files.push_back(folder / "manifest");
    store.reset();

    const auto hit = static_cast<int>(random() % files.size());
    const std::uint64_t offset = random() % file_size(files[hit]);
    if (round % 10 == 0) {
      resize_file(files[hit], offset);
    } else {
      // Small numbers at the start of a field are the ones that look plausible.
      const std::string byte(1, static_cast<char>(random() % 32));
      test::patchFile(files[hit], round % 2 == 0 ? offset : offset / 8 * 8, byte);
    }

    reopen();
    push(20, 24);
    Events expected = events(20, 24);
    for (int number = 0; number < 7 && hit < 3; ++number) {
      if (number / 3 != hit) expected.push_back(event(number));
    }
    ASSERT_THAT(drain(*store), IsSupersetOf(expected));
    store->removeStore();
  }
}

TEST_F(EventStoreTest, ThreadsPushWhileOneDrains) {
  constexpr int kThreads = 4;
  constexpr int kEach = 300;
  limits.partSize = 500;
  reopen();

  std::atomic<int> pushing = kThreads;
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      push(thread * kEach, (thread + 1) * kEach);
      --pushing;
    });
  }
  Events received;
  while (pushing > 0 || store->balance() > 0) {
    std::ranges::copy(drain(*store), std::back_inserter(received));
    std::this_thread::yield();
  }
  std::ranges::stable_sort(received, {}, [](const auto& text) {
    return (std::stoi(text) - std::stoi(event(0))) / kEach;
  });
  EXPECT_EQ(received, events(0, kThreads * kEach));
}

/// Keeps a backlog of a few parts moving, and tells of each event as "+" once it is stored and as
/// "-" before it is popped.
VELMORA_CHILD_ROLE(churnStore) {
  const auto store = makeEventStore(Path(arguments.at(0)), {}, "line", kLimits);
  for (int number = std::stoi(arguments.at(1));; ++number) {
    store->push(event(number));
    test::tellParent("+" + event(number));
    if (store->balance() < 10) continue;
    const Events batch = store->peek(2);
    for (const std::string& record : batch) test::tellParent("-" + record);
    store->pop(batch.size());
  }
}

TEST_F(EventStoreTest, APushThatReturnedSurvivesAKill) {
  store.reset();
  std::mt19937 random(1);
  Events accepted;
  Events delivered;
  for (int round = 0; round < 20; ++round) {
    auto child = test::ChildProcess::playing(
        "churnStore", {engineFolder.toString(), std::to_string(round * 100'000)});
    const auto linesToLive = 1 + random() % 60;
    for (unsigned lines = 1; const auto line = child.readLine(); ++lines) {
      (line->starts_with('+') ? accepted : delivered).push_back(line->substr(1));
      if (lines == linesToLive) child.kill();
    }
    child.wait();
  }
  reopen();
  std::ranges::copy(drain(*store), std::back_inserter(delivered));

  std::ranges::sort(accepted);
  std::ranges::sort(delivered);
  EXPECT_GE(accepted.size(), 20u);
  EXPECT_TRUE(std::ranges::includes(delivered, accepted));
}

}  // namespace
}  // namespace velmora
