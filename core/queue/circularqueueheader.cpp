#include "core/queue/circularqueueheader.h"

#include <utility>

namespace velmora {

bool CircularQueueHeader::isSound(std::uint64_t dataSize) const {
  const bool inBounds = capacity <= dataSize && appendTail <= capacity &&
                        circularEnd <= appendTail && headOffset <= circularEnd &&
                        tailOffset <= circularEnd;
  if (!inBounds || recordCount > circularEnd / recordSize(0) || headSegmentCount > recordCount ||
      appendCount > (appendTail - circularEnd) / recordSize(0)) {
    return false;
  }
  if (isAppending() && (appendCount == 0 || recordCount == 0)) return false;
  if (recordCount == 0) return true;
  if (headSegmentCount == recordCount) return tailOffset > headOffset || tailOffset == 0;
  return headSegmentCount > 0 && tailOffset > 0 && tailOffset <= headOffset;
}

// A tail of 0 says nothing: it has wrapped for a record that then found no room there either.
bool CircularQueueHeader::endsAtTail() const {
  return headSegmentCount == recordCount && tailOffset != 0;
}

std::uint64_t CircularQueueHeader::headSegmentLimit() const {
  return endsAtTail() ? tailOffset : circularEnd;
}

bool CircularQueueHeader::fitsAtHead(std::uint64_t size) const {
  const std::uint64_t room = headSegmentLimit() - headOffset;
  return recordCount == 1 && endsAtTail() ? size == room : size <= room;
}

CircularQueueHeader::WritePosition CircularQueueHeader::nextWritePosition(std::uint64_t size) {
  const bool full = recordCount > 0 && tailOffset == headOffset;
  if (!isAppending() && !full) {
    if (tailOffset >= headOffset) {
      if (size <= circularEnd - tailOffset) return {tailOffset, false};
      tailOffset = 0;
    }
    // Where there is no record, the head is in nobody's way.
    const std::uint64_t freeEnd = recordCount == 0 ? circularEnd : headOffset;
    if (size <= freeEnd - tailOffset) return {tailOffset, false};
  }
  return {appendTail, size > capacity - appendTail};
}

void CircularQueueHeader::commitPush(std::uint64_t size) {
  if (recordCount == 0) {
    if (isAppending()) {
      normalize();
    } else {
      headOffset = tailOffset;
    }
  }
  if (isAppending()) {
    ++appendCount;
    appendTail += size;
  } else {
    ++recordCount;
    if (tailOffset >= headOffset) ++headSegmentCount;
    tailOffset += size;
  }
}

void CircularQueueHeader::commitPop(std::uint64_t size) {
  --headSegmentCount;
  --recordCount;
  if (headSegmentCount == 0 && recordCount > 0) {
    headSegmentCount = recordCount;
    headOffset = 0;
  } else {
    headOffset += size;
    if (recordCount == 0 && isAppending()) normalize();
  }
}

void CircularQueueHeader::normalize() {
  headSegmentCount = recordCount = std::exchange(appendCount, 0);
  headOffset = circularEnd;
  tailOffset = appendTail;
  circularEnd = appendTail = capacity;
}

}  // namespace velmora
