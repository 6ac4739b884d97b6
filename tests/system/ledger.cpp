/*
 * Moves each id between sets under one mutex: acceptance makes it owed and a receipt settles it,
 * whichever is entered first.
 */
#include "tests/system/ledger.h"

#include <ostream>

namespace velmora::test {

void Ledger::accepted(const std::string& id) {
  const std::lock_guard lock(mutex_);
  ++numAccepted_;
  // An id received first must not become owed, or it would count as lost though it arrived.
  if (!received_.contains(id)) owed_.insert(id);
}

void Ledger::received(const std::string& id) {
  const std::lock_guard lock(mutex_);
  ++numReceipts_;
  received_.insert(id);
  owed_.erase(id);
  writtenOff_.erase(id);
}

void Ledger::writeOff(const std::string& id) {
  const std::lock_guard lock(mutex_);
  // Only an owed id moves, so one that has already arrived is not counted as destroyed.
  if (owed_.erase(id) > 0) writtenOff_.insert(id);
}

bool Ledger::wasReceived(const std::string& id) const {
  const std::lock_guard lock(mutex_);
  return received_.contains(id);
}

std::size_t Ledger::numReceipts() const {
  const std::lock_guard lock(mutex_);
  return numReceipts_;
}

std::vector<std::string> Ledger::owed() const {
  const std::lock_guard lock(mutex_);
  return {owed_.begin(), owed_.end()};
}

std::ostream& operator<<(std::ostream& out, const Ledger& ledger) {
  const std::lock_guard lock(ledger.mutex_);
  // Reads the fields directly, as numReceipts() would lock the mutex again. Five receipts of three
  // ids make two duplicates.
  return out << "accepted=" << ledger.numAccepted_ << " lost=" << ledger.owed_.size()
             << " destroyed=" << ledger.writtenOff_.size()
             << " duplicates=" << ledger.numReceipts_ - ledger.received_.size();
}

}  // namespace velmora::test
