/*
 * Tests QueueStorage, a queue of byte records in one file, by its exact bytes, against a model in
 * memory, and after damage or refused writes. The file has a magic number, a selector, two header
 * slots and then the data. A change writes its record, then the unused header slot, then flips the
 * selector, so a torn write leaves the old state valid. Tests patch the file behind the queue's
 * back and open it again to see what is on disk.
 */
#include "core/queue/disk_cqueue.h"

#include <gmock/gmock.h>

#include <deque>
#include <functional>
#include <random>

#include "tests/support/errors.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusedwrites.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using test::errorOf;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr auto kUnbounded = QueueStorage::kUnbounded;
// The largest 64-bit value, which makes careless sums wrap around.
constexpr std::uint64_t kHuge = 0xFFFFFFFFFFFFFFFF;

/// Little-endian, 64 bits each.
std::string numbers(std::initializer_list<std::uint64_t> values) {
  std::string bytes;
  for (const std::uint64_t value : values) {
    // The cast keeps the low 8 bits, so 258 becomes the bytes 2 and 1 followed by six zeros.
    for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>(value >> shift);
  }
  return bytes;
}

class DiskQueueTest : public testing::Test {
 protected:
  /// A file of 100 bytes of data with two records, whose active header is the one at 80.
  QueueStorage twoRecords() {
    // Each record is a 4-byte length and its text, so "first" takes bytes 0 to 8 and "second" 9 to
    // 18, and the write offset is 19. A new file uses slot 1, and two pushes flip the selector to
    // 0 and back to 1.
    auto queue = QueueStorage::create(path, 100);
    queue.push("first");
    queue.push("second");
    return queue;
  }

  std::string activeHeader() const {
    const std::string bytes = test::readFile(file);
    // The slots start after 16 bytes and take 64 each: selector 0 gives offset 16, selector 1
    // gives 80.
    return bytes.substr(16 + 64 * bytes.at(8), 64);
  }

  std::vector<std::string> onDisk() const {
    // Opens the file a second time, so the result comes from the disk and not from the state of a
    // queue still in use.
    const auto queue = QueueStorage::open(path, kUnbounded).value();
    return queue.peek(queue.size());
  }

  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "queue";
  const Path path = dir.enginePath() / "queue";
};

TEST_F(DiskQueueTest, WritesTheDocumentedBytes) {
  const std::string magic = "\x5D\x96\xCA\x19\xC7\x2B\x79\x24";
  const std::string fresh = numbers({0, 0, 0, 0, 0, 10, 10, 10});

  auto queue = QueueStorage::create(path, 10);
  EXPECT_EQ(test::readFile(file),
            magic + numbers({1}) + std::string(64, '\0') + fresh + std::string(10, '\0'));

  queue.push("abc");
  // The push fills slot 0 and selects it, while the old header stays as it was in slot 1. The
  // write offset is 7, for 4 bytes of length and 3 of text. The s suffix is needed because a plain
  // literal would end at its first zero byte.
  EXPECT_EQ(test::readFile(file), magic + numbers({0}) + numbers({1, 1, 0, 0, 7, 10, 10, 10}) +
                                      fresh + "\3\0\0\0abc\0\0\0"s);
}

TEST_F(DiskQueueTest, WrapsAroundAndGrowsByAnAppendArea) {
  const std::string name(36, 'n');
  auto queue = QueueStorage::create(path, kUnbounded);
  EXPECT_EQ(file_size(file), 144u);

  // The eight numbers are the records from the read offset up to the ring's end, the records in
  // the whole ring, those in the append area, the read offset, the write offset, the end of the
  // ring, the end of the append area and the size of the data. In the third step the ring is full
  // with 80 bytes, so the record goes to 80 to 120 behind it. Once the ring is popped empty, the
  // append area becomes the ring, and the next push wraps round to offset 0.
  const struct {
    std::uint64_t pops;
    std::string header;
  } steps[] = {
      {0, numbers({1, 1, 0, 0, 40, 80, 80, 80})},
      {0, numbers({2, 2, 0, 0, 80, 80, 80, 80})},
      {0, numbers({2, 2, 1, 0, 0, 80, 120, 160})},
      {0, numbers({2, 2, 2, 0, 0, 80, 160, 160})},
      {2, numbers({2, 2, 0, 80, 160, 160, 160, 160})},
      {0, numbers({2, 3, 0, 80, 40, 160, 160, 160})},
      {2, numbers({1, 1, 0, 0, 40, 160, 160, 160})},
  };
  for (const auto& step : steps) {
    // No pops means a push, of a record of 4 + 36 = 40 bytes.
    step.pops > 0 ? queue.pop(step.pops) : queue.push(name);
    EXPECT_EQ(activeHeader(), step.header) << "step " << &step - steps;
  }
  EXPECT_EQ(file_size(file), 144u + 160);
}

TEST_F(DiskQueueTest, BehavesLikeAQueueInMemory) {
  const struct {
    QueueStorage::MaxCapacity capacity;
    unsigned maxLength;
    // In the second shape the longest record takes 4 + 296 = 300 bytes and just fills an empty
    // file.
    int steps;
  } shapes[] = {{32, 8, 2000}, {300, 296, 2000}, {kUnbounded, 60, 2000}, {400'000, 100'000, 150}};

  // A fixed seed makes a failing run repeatable.
  std::mt19937 random(1);
  for (const auto& [capacity, maxLength, steps] : shapes) {
    SCOPED_TRACE(maxLength);
    std::optional queue = QueueStorage::create(path, capacity);
    std::deque<std::string> model;
    for (int step = 0; step < steps; ++step) {
      // Of ten choices seven push, two peek and pop, and one opens the file again.
      if (const auto choice = random() % 10; choice < 7) {
        std::string record(random() % (maxLength + 1), '\0');
        for (char& byte : record) byte = static_cast<char>(random());
        // A refused push must leave the queue as it was, so the model is not changed and the sizes
        // are compared all the same.
        if (const auto error = errorOf([&] { queue->push(record); })) {
          ASSERT_EQ(error, FQErrorCode::file_limit_exceeded);
          ASSERT_TRUE(capacity && !model.empty()) << "an empty file has room for any of these";
        } else {
          model.push_back(record);
        }
      } else if (choice < 9) {
        const std::size_t count = random() % (model.size() + 1);
        ASSERT_TRUE(queue->peek(count) == std::vector(model.begin(), model.begin() + count));
        queue->pop(count);
        model.erase(model.begin(), model.begin() + count);
      } else {
        // The right side is evaluated first, so the file is opened again while the former queue
        // still has it open.
        queue = QueueStorage::open(path, capacity);
        ASSERT_TRUE(queue && queue->isIntact());
      }
      ASSERT_EQ(queue->size(), model.size());
    }
    if (capacity) {
      EXPECT_EQ(file_size(file), 144 + *capacity);
    }
  }
}

TEST_F(DiskQueueTest, DeletesAnInvalidFile) {
  // Each case breaks one rule. A file of 143 bytes cannot hold the headers, and 243 is one short
  // of 144 + 100. With kHuge, 144 + size wraps round to 143 and would seem to fit. Then come
  // offsets of 101 in 100 bytes, more records than 19 bytes can hold, an append count without an
  // append area, two counts that differ although nothing has wrapped, and an append area behind an
  // empty ring.
  const struct {
    std::uint64_t offset;
    std::string bytes;
    std::uint64_t fileSize;
    const char* warning;
  } cases[] = {
      {0, "", 143, "Invalid filesize: size=143 path="},
      {0, numbers({7}), 244, "Invalid magic=7 path="},
      {0, "", 243, "Invalid header"},
      {80, numbers({2, 2, 0, 0, 19, kHuge, kHuge, kHuge}), 244, "Invalid header"},
      {80, numbers({2, 2, 0, 101, 19, 100, 100, 100}), 244, "Invalid header"},
      {80, numbers({2, 2, 0, 0, 101, 100, 100, 100}), 244, "Invalid header"},
      {80, numbers({kHuge, kHuge, 0, 0, 19, 100, 100, 100}), 244, "Invalid header"},
      {80, numbers({2, 2, 1, 0, 19, 100, 100, 100}), 244, "Invalid header"},
      {80, numbers({1, 2, 0, 0, 19, 100, 100, 100}), 244, "Invalid header"},
      {80, numbers({0, 0, 1, 0, 0, 50, 60, 100}), 244, "Invalid header"},
  };
  for (const auto& damage : cases) {
    SCOPED_TRACE(&damage - cases);
    // Every case needs a new valid file, since the one before was deleted.
    twoRecords();
    test::patchFile(file, damage.offset, damage.bytes);
    resize_file(file, damage.fileSize);

    const test::LogCapture log;
    EXPECT_FALSE(QueueStorage::open(path, 100));
    EXPECT_TRUE(log.contains("warn: fq: "s + damage.warning));
    EXPECT_FALSE(exists(file));
  }
}

TEST_F(DiskQueueTest, AcceptsWhatAKillLeavesBehind) {
  twoRecords();
  // A longer file is valid: growth may have happened before the header that would use it.
  resize_file(file, 400);
  test::patchFile(file, 16, "half a header");
  // Bytes from the write offset 19 onwards belong to no record, and the next push overwrites them.
  test::patchFile(file, 144 + 19, "half a record");
  // Only the lowest bit of the selector counts.
  test::patchFile(file, 8, "\3");

  QueueStorage::open(path, 100).value().push("third");
  EXPECT_THAT(onDisk(), ElementsAre("first", "second", "third"));
}

TEST_F(DiskQueueTest, ReportsARecordThatCannotBeRead) {
  // The lengths are damaged so that the first record runs far past the data, or takes 4 + 15 = 19
  // bytes and swallows the second. The second, at offset 9, then ends at 18 or at 20 instead of
  // 19. The last case cuts the file inside the second length.
  const std::function<void()> damages[] = {
      [&] { test::patchFile(file, 144, "\xFF\xFF\xFF\xFF"); },
      [&] { test::patchFile(file, 144, "\x0F"); },
      [&] { test::patchFile(file, 144 + 9, "\5"); },
      [&] { test::patchFile(file, 144 + 9, "\7"); },
      [&] { resize_file(file, 144 + 10); },
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(&damage - damages);
    auto queue = twoRecords();
    damage();
    EXPECT_FALSE(queue.isIntact());
    EXPECT_THAT([&] { queue.peek(2); },
                ThrowsMessage<FQDamageException>(StrEq("read-failed: file_corrupt")));
    EXPECT_THROW(queue.pop(2), FQDamageException);
    // A pop reads the records it passes before it changes anything, so a failure leaves the count
    // at 2.
    EXPECT_EQ(queue.size(), 2u);
  }
}

TEST_F(DiskQueueTest, ARefusedWriteChangesNothing) {
  if (!test::RefusedWrites::isPossible()) GTEST_SKIP();
  const auto writeFailed = ThrowsMessage<FQException>(StrEq("write-failed: file_corrupt"));

  auto queue = QueueStorage::create(path, kUnbounded);
  queue.push("first");
  // At once, within the header, and within the record or the growth that it needs.
  for (const std::uint64_t offset : {0, 100, 144 + 11}) {
    SCOPED_TRACE(offset);
    const test::RefusedWrites refused(offset);
    EXPECT_THAT([&] { queue.push("lost"); }, writeFailed);
    EXPECT_THAT([&] { queue.push(std::string(200, 'x')); }, writeFailed);
    // A pop writes nothing beyond the headers, so the limit at 155 would let it succeed and empty
    // the queue.
    if (offset < 144) {
      EXPECT_THAT([&] { queue.pop(1); }, writeFailed);
    }
    EXPECT_THAT(queue.peek(queue.size()), ElementsAre("first"));
    EXPECT_THAT(onDisk(), ElementsAre("first"));
  }
  // The refusal has ended with the loop, and the same queue object must work again.
  queue.push("second");
  EXPECT_THAT(onDisk(), ElementsAre("first", "second"));

  const test::RefusedWrites refused;
  EXPECT_EQ(errorOf([&] { QueueStorage::create(path + "2", 100); }), FQErrorCode::file_open_failed);
}

TEST_F(DiskQueueTest, TellsAMissingFileFromOneThatCannotBeOpened) {
  // A missing file, or a missing folder above it, gives an empty result and no exception.
  EXPECT_FALSE(QueueStorage::open(path, 100));
  EXPECT_FALSE(QueueStorage::open(path / "below", 100));

  // A folder in the file's place exists but cannot be opened as a file, so both calls throw.
  create_directory(file);
  EXPECT_THAT([&] { QueueStorage::open(path, 100); },
              ThrowsMessage<FQException>(StrEq("open-failed: file_open_failed")));
  EXPECT_THAT([&] { QueueStorage::create(path, 100); },
              ThrowsMessage<FQException>(StrEq("creation-failed: file_open_failed")));
}

}  // namespace
}  // namespace velmora
