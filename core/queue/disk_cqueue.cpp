#include "core/queue/disk_cqueue.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "core/filesystem/filesystem.h"
#include "core/logging/log.h"

namespace velmora {
namespace {

constexpr char kTag[] = "fq";

constexpr std::uint64_t kMagic = 0x24792BC719CA965D;
constexpr std::uint64_t kLeastGrowth = 80;

/// What a file starts with.
struct Preamble {
  std::uint64_t magic;
  std::uint8_t selector;
  std::uint8_t reserved[7];
  CircularQueueHeader slots[2];
};

constexpr std::uint64_t kDataOffset = sizeof(Preamble);

// Numbers and headers go to disk as they lie in memory.
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(Preamble, slots) == 16 && kDataOffset == 144);

template <typename Value>
std::string_view bytesOf(const Value& value) {
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

template <typename Value>
std::span<char> bufferOf(Value& value) {
  return {reinterpret_cast<char*>(&value), sizeof value};
}

RandomAccessFile openFile(const Path& path, RandomAccessFile::Mode mode, std::error_code& error) {
  VELMORA_LOG(Trace, kTag) << "Opening file path=" << path;
  return {path, mode, error};
}

[[noreturn]] void failToOpen(const Path& path) {
  VELMORA_LOG(Error, kTag) << "failed to open file at path=" << path;
  throw FQException(FQErrorCode::file_open_failed, "open-failed");
}

[[noreturn]] void failToRead(RecordLength length, std::uint64_t offset) {
  VELMORA_LOG(Error, kTag) << "Failed to read data of len=" << length << " at offset=" << offset;
  throw FQDamageException();
}

[[noreturn]] void failToWrite() { throw FQException(FQErrorCode::file_corrupt, "write-failed"); }

[[noreturn]] void failToFit() {
  throw FQException(FQErrorCode::file_limit_exceeded, "max-size-limit-exceeded");
}

/// Reads ahead in the data area, so that a batch of records takes a system call or two.
class ReadAhead {
 public:
  explicit ReadAhead(const RandomAccessFile& file) : file_(file) {}

  /// Fills `out` from `offset` on. Fails rather than look beyond `limit`.
  [[nodiscard]] bool read(std::uint64_t offset, std::span<char> out, std::uint64_t limit) {
    if (offset + out.size() > limit) return false;
    if (out.size() > kWindowSize) return file_.read(kDataOffset + offset, out) == out.size();

    if (offset < start_ || offset + out.size() > start_ + filled_) {
      const auto wanted = std::min<std::uint64_t>(kWindowSize, limit - offset);
      start_ = offset;
      filled_ = file_.read(kDataOffset + offset, {window_.get(), static_cast<std::size_t>(wanted)});
      if (filled_ < out.size()) return false;
    }
    std::copy_n(window_.get() + (offset - start_), out.size(), out.data());
    return true;
  }

 private:
  static constexpr std::size_t kWindowSize = 80 * 1024;

  const RandomAccessFile& file_;
  std::unique_ptr<char[]> window_ = std::make_unique_for_overwrite<char[]>(kWindowSize);
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace

QueueStorage::QueueStorage(const Path& path, RandomAccessFile file, MaxCapacity maxCapacity)
    : path_(path), file_(std::move(file)), maxCapacity_(maxCapacity) {}

QueueStorage QueueStorage::create(const Path& path, MaxCapacity maxCapacity) {
  std::error_code error;
  QueueStorage queue(path, openFile(path, RandomAccessFile::Mode::CreateEmpty, error), maxCapacity);
  if (error || !queue.initializeNewFile()) {
    VELMORA_LOG(Error, kTag) << "failed to create a new file at path=" << path;
    throw FQException(FQErrorCode::file_open_failed, "creation-failed");
  }
  return queue;
}

std::optional<QueueStorage> QueueStorage::open(const Path& path, MaxCapacity maxCapacity) {
  {
    std::error_code error;
    auto file = openFile(path, RandomAccessFile::Mode::OpenExisting, error);
    if (error == std::errc::no_such_file_or_directory) return std::nullopt;
    if (error) failToOpen(path);

    QueueStorage queue(path, std::move(file), maxCapacity);
    if (queue.validateExistingFile()) return queue;
  }
  // Closed by now: Windows keeps the name of a deleted file taken for as long as it is open.
  Filesystem::remove(path);
  return std::nullopt;
}

bool QueueStorage::initializeNewFile() {
  const std::uint64_t capacity = maxCapacity_.value_or(0);
  // The magic comes last, so a file whose creation was cut short is invalid.
  return resize(capacity) &&
         writeHeader({.circularEnd = capacity, .appendTail = capacity, .capacity = capacity}) &&
         file_.write(offsetof(Preamble, magic), bytesOf(kMagic));
}

bool QueueStorage::validateExistingFile() {
  const auto fileSize = file_.size();
  if (!fileSize) failToOpen(path_);
  fileSize_ = *fileSize;

  VELMORA_LOG(Trace, kTag) << "Validating existing file path=" << path_;
  Preamble preamble{};
  if (fileSize_ < kDataOffset || file_.read(0, bufferOf(preamble)) != sizeof preamble) {
    VELMORA_LOG(Warn, kTag) << "Invalid filesize: size=" << fileSize_ << " path=" << path_;
    return false;
  }
  if (preamble.magic != kMagic) {
    VELMORA_LOG(Warn, kTag) << "Invalid magic=" << preamble.magic << " path=" << path_;
    return false;
  }
  activeSlot_ = preamble.selector & 1;
  header_ = preamble.slots[activeSlot_];
  if (!header_.isSound(fileSize_ - kDataOffset)) {
    VELMORA_LOG(Warn, kTag) << "Invalid header: size=" << fileSize_ << " path=" << path_;
    return false;
  }
  return true;
}

void QueueStorage::push(std::string_view record) {
  if (!std::in_range<RecordLength>(record.size())) failToFit();
  const std::uint64_t size = recordSize(record.size());

  CircularQueueHeader header = header_;
  const auto position = header.nextWritePosition(size);
  if (position.mustGrow) grow(header, size);
  writeData(record, position.offset);
  header.commitPush(size);
  if (!writeHeader(header)) failToWrite();
}

std::vector<std::string> QueueStorage::peek(std::uint64_t count) const {
  std::vector<std::string> records;
  readRecords(count, &records);
  return records;
}

void QueueStorage::pop(std::uint64_t count) {
  if (!writeHeader(readRecords(count, nullptr))) failToWrite();
}

bool QueueStorage::isIntact() const {
  try {
    readRecords(size(), nullptr);
    return true;
  } catch (const FQDamageException&) {
    return false;
  }
}

CircularQueueHeader QueueStorage::readRecords(std::uint64_t count,
                                              std::vector<std::string>* records) const {
  CircularQueueHeader cursor = header_;
  ReadAhead data(file_);
  for (; count > 0; --count) {
    const std::uint64_t offset = cursor.headOffset;
    const std::uint64_t limit = cursor.headSegmentLimit();
    RecordLength length = 0;
    if (!data.read(offset, bufferOf(length), limit) || !cursor.fitsAtHead(recordSize(length))) {
      failToRead(length, offset);
    }
    if (records && !data.read(offset + sizeof length, records->emplace_back(length, '\0'), limit)) {
      failToRead(length, offset);
    }
    cursor.commitPop(recordSize(length));
    // A record that took up the room of those behind it must not leave a header that is invalid.
    if (!cursor.isSound(cursor.capacity)) failToRead(length, offset);
  }
  return cursor;
}

bool QueueStorage::resize(std::uint64_t capacity) {
  if (capacity > std::numeric_limits<std::int64_t>::max() - kDataOffset) return false;
  const std::uint64_t fileSize = kDataOffset + capacity;
  if (fileSize == fileSize_) return true;

  VELMORA_LOG(Trace, kTag) << "Resizing file from " << fileSize_ << " to " << fileSize;
  if (!file_.resize(fileSize)) return false;
  fileSize_ = fileSize;
  return true;
}

void QueueStorage::grow(CircularQueueHeader& header, std::uint64_t size) {
  header.capacity += std::max(size, kLeastGrowth);
  if (maxCapacity_ && header.capacity > *maxCapacity_) failToFit();
  if (!resize(header.capacity)) failToWrite();
}

void QueueStorage::writeData(std::string_view record, std::uint64_t offset) {
  // The length and a record of the usual size go out in one call, without an allocation.
  std::array<char, 8 * 1024> joined;
  const auto length = static_cast<RecordLength>(record.size());
  std::memcpy(joined.data(), &length, sizeof length);
  const std::size_t copied = record.copy(&joined[sizeof length], joined.size() - sizeof length);

  if (!file_.write(kDataOffset + offset, {joined.data(), sizeof length + copied}) ||
      !file_.write(kDataOffset + offset + joined.size(), record.substr(copied))) {
    VELMORA_LOG(Error, kTag) << "Failed to write data of len=" << length << " at offset=" << offset;
    failToWrite();
  }
}

bool QueueStorage::writeHeader(const CircularQueueHeader& header) {
  // The selector flips last, so a crash leaves either header whole.
  const std::uint8_t slot = activeSlot_ ^ 1;
  if (!file_.write(offsetof(Preamble, slots) + slot * sizeof header, bytesOf(header)) ||
      !file_.write(offsetof(Preamble, selector), bytesOf(slot))) {
    return false;
  }
  activeSlot_ = slot;
  header_ = header;
  return true;
}

}  // namespace velmora
