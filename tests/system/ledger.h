#pragma once

#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace velmora::test {

/// Compares the events that the engine accepted with those that the service received, by their
/// ids. An event may arrive before its acceptance is entered. Thread-safe.
class Ledger {
 public:
  void accepted(const std::string& id);
  void received(const std::string& id);

  /// The event need no longer arrive, since its file was damaged.
  void writeOff(const std::string& id);

  bool wasReceived(const std::string& id) const;

  /// Repeats included.
  std::size_t numReceipts() const;

  /// The accepted events that are still to arrive.
  std::vector<std::string> owed() const;

  friend std::ostream& operator<<(std::ostream& out, const Ledger& ledger);

 private:
  mutable std::mutex mutex_;  // Guards everything below.
  std::set<std::string> owed_;
  std::unordered_set<std::string> writtenOff_;
  std::unordered_set<std::string> received_;
  std::size_t numAccepted_ = 0;
  std::size_t numReceipts_ = 0;
};

}  // namespace velmora::test
