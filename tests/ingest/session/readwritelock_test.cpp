#include "ingest/session/readwritelock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/waiting.h"

namespace velmora {
namespace {

TEST(ReadWriteLockTest, LetsAWriterInAloneThoughTheReadersNeverLeaveAGap) {
  ReadWriteLock lock;
  test::Gate allInside;
  std::atomic<int> readers = 0;
  std::atomic<unsigned> entries = 0;
  int writes = 0;  // Guarded by the lock, which a race detector checks.

  // Each reader stays until another has come in, or it is plain that a writer keeps them out.
  const auto read = [&] {
    for (bool done = false; !done;) {
      const ReadWriteLock::ReadGuard guard(lock);
      ++readers;
      const unsigned entry = ++entries;
      allInside.pass();
      for (int patience = 20; entries == entry && patience > 0; --patience) {
        std::this_thread::yield();
      }
      done = writes == 100;
      --readers;
    }
  };
  const auto write = [&] {
    for (int round = 0; round < 50; ++round) {
      const ReadWriteLock::WriteGuard guard(lock);
      EXPECT_EQ(readers, 0);
      ++writes;
    }
  };

  std::vector<std::jthread> threads;
  for (int reader = 0; reader < 3; ++reader) threads.emplace_back(read);
  EXPECT_TRUE(allInside.reached(3));
  for (int writer = 0; writer < 2; ++writer) threads.emplace_back(write);
  allInside.open();
  threads.clear();
  EXPECT_EQ(writes, 100);
}

}  // namespace
}  // namespace velmora
