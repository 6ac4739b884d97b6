#pragma once

#include <gmock/gmock.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/standin/standin.h"
#include "tests/system/dice.h"
#include "tests/system/host.h"
#include "tests/system/ledger.h"

namespace velmora::test {

/// Puts the whole engine through hardship, and shows that what it accepted reaches the service.
///
/// A scenario plays one round, with the seed 1. For a longer run, start the program itself:
///
///     VELMORA_ROUNDS=50 VELMORA_SEED=100 build/release/tests/system/system_test
///
/// A seed fixes the choices of a round, but not how its threads and processes interleave.
class Scenario : public testing::Test {
 protected:
  Scenario();

  /// Plays `round` for each seed, in a new data folder, until one fails.
  void play(const std::function<void(Dice&)>& round);

  /// Enters a submission that has to succeed. For any thread.
  void enter(const Submission& submission);
  void submit(Host& host, Dice& dice, std::size_t count);

  /// Waits until the service has received `count` events in all, repeats included.
  [[nodiscard]] bool receives(std::size_t count);

  /// Waits until the service has every accepted event.
  testing::AssertionResult everythingArrives();

  /// Waits until no instance folder is left but that of the running host.
  testing::AssertionResult orphansAreDeleted() const;

  /// Holds the instance folders.
  std::filesystem::path layoutFolder() const;

  static std::optional<std::string> idOf(const nlohmann::json& event);

  StandIn service;
  Ledger ledger;
  std::string configGuid;

 private:
  void collectReceipts();
};

}  // namespace velmora::test
