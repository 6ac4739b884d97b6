/*
 * Plays a test body once for each seed and settles the ledger against the service. Submissions are
 * entered at once, but receipts only when a waiting method or the end of play() polls the service.
 * The ledger lasts across the rounds, so its counts are totals.
 */
#include "tests/system/scenario.h"

#include <cstdint>
#include <iostream>

#include "core/filesystem/filesystem.h"
#include "core/utils/guid.h"
#include "core/utils/platform.h"
#include "tests/support/tempdir.h"
#include "tests/support/waiting.h"

namespace velmora::test {
namespace {

std::uint32_t setting(const char* variable) {
  return static_cast<std::uint32_t>(std::stoul(getEnvironmentVariable(variable).value_or("1")));
}

}  // namespace

Scenario::Scenario() { service.addUser(kAccessToken, {{"userId", "user"}}); }

void Scenario::play(const std::function<void(Dice&)>& round) {
  const std::uint32_t firstSeed = setting("VELMORA_SEED");
  const std::uint32_t rounds = setting("VELMORA_ROUNDS");
  // The unsigned difference survives wraparound: from seed 4294967295, two rounds play that seed
  // and then 0.
  for (std::uint32_t seed = firstSeed; seed - firstSeed < rounds && !HasFailure(); ++seed) {
    // Flushed before the round, so that the seed is known even if the round crashes.
    std::cout << "VELMORA_SEED=" << seed << '\n' << std::flush;
    configGuid = generateGuid();
    Dice dice(seed);
    round(dice);
    std::filesystem::remove_all(layoutFolder().parent_path());
  }
  collectReceipts();
  std::cout << ledger << '\n';
}

void Scenario::enter(const Submission& submission) {
  // A failed assertion returns from this method alone, so the refused event is not owed, and the
  // caller goes on.
  ASSERT_EQ(submission.result, 0);
  ledger.accepted(submission.id);
}

void Scenario::submit(Host& host, Dice& dice, std::size_t count) {
  for (; count > 0; --count) enter(host.submit(dice));
}

bool Scenario::receives(std::size_t count) {
  return eventually([&] {
    collectReceipts();
    return ledger.numReceipts() >= count;
  });
}

testing::AssertionResult Scenario::everythingArrives() {
  // The patience is for each further event, so that a slow machine may take its time.
  for (collectReceipts(); !ledger.owed().empty();) {
    // Each pass needs just one event fewer: with 10 owed, one arrival is enough to start a new
    // wait for the other 9.
    const std::size_t owed = ledger.owed().size();
    const bool progressed = eventually([&] {
      collectReceipts();
      return ledger.owed().size() < owed;
    });
    if (!progressed) {
      return testing::AssertionFailure()
             << owed << " events never arrived: " << testing::PrintToString(ledger.owed());
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult Scenario::orphansAreDeleted() const {
  // Needs a running host, whose own folder is the one that stays.
  if (eventually([&] { return namesIn(layoutFolder()).size() == 1; })) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "the instance folders are " << testing::PrintToString(namesIn(layoutFolder()));
}

std::filesystem::path Scenario::layoutFolder() const {
  return (Filesystem::getAppDataDirectory(false) / configGuid / "v1").native();
}

std::optional<std::string> Scenario::idOf(const nlohmann::json& event) {
  // The key is appended as a single step, so the dot in it does not split it.
  const auto where = nlohmann::json::json_pointer("/data") / kIdKey;
  if (!event.contains(where) || !event[where].is_string()) return std::nullopt;
  return event[where];
}

void Scenario::collectReceipts() {
  for (const nlohmann::json& event : service.takeEvents()) {
    // An event without a string id is passed over and does not count as a receipt.
    if (const auto id = idOf(event)) ledger.received(*id);
  }
}

}  // namespace velmora::test
