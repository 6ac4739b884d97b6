#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/refusedwrites.h"
#include "tests/system/scenario.h"

namespace velmora::test {
namespace {

constexpr std::size_t kBacklog = 6 * kBatchSize;

class FullDiskTest : public Scenario {
 protected:
  /// Submits and sends while no file may be written from `offset` on. The host may be restarted
  /// meanwhile. Nothing is printed, since the output may be a file too.
  testing::AssertionResult endureRefusal(std::optional<Host>& host, std::size_t offset,
                                         Dice& dice) {
    const std::size_t receipts = ledger.numReceipts();
    const std::size_t refusedBefore = refused.size();
    const RefusedWrites refusal(offset);
    if (dice.oneIn(3)) host.emplace(configGuid);
    host->goOnline();

    for (std::size_t count = 0; count < kBacklog; ++count) {
      const Submission submission = host->submit(dice);
      if (submission.result == 0) {
        ledger.accepted(submission.id);
      } else {
        refused.push_back(submission.id);
      }
    }
    if (offset == 0 && refused.size() - refusedBefore < kBacklog) {
      return testing::AssertionFailure() << "an event was accepted that cannot have been stored";
    }
    // Long enough for pops and hand-backs to be refused as well.
    if (!receives(receipts + kBacklog)) return testing::AssertionFailure() << "sending stopped";
    return testing::AssertionSuccess();
  }

  std::vector<std::string> refused;
};

TEST_F(FullDiskTest, WhatWasStoredBeforeAndAfterArrives) {
  if (!RefusedWrites::isPossible()) GTEST_SKIP();

  play([&](Dice& dice) {
    std::optional<Host> host(configGuid);
    // Up to each file's headers, within them, within its records, and just short of a whole part.
    for (const std::size_t offset : {std::size_t{0}, dice.below(144), dice.below(kPartSize),
                                     dice.below(kPartSize), kPartSize}) {
      SCOPED_TRACE(offset);
      service.answerAtRandom(dice.seed(), {200, 200, 400, 400, 503});
      host->goOffline();
      submit(*host, dice, kBacklog);
      ASSERT_TRUE(endureRefusal(host, offset, dice));
      submit(*host, dice, kBatchSize + dice.below(kBacklog));
    }

    service.answerNormally();
    EXPECT_TRUE(everythingArrives());
  });

  for (const std::string& id : refused) EXPECT_FALSE(ledger.wasReceived(id)) << id;
  std::cout << "refused=" << refused.size() << '\n';
}

}  // namespace
}  // namespace velmora::test
