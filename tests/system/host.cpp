/*
 * Runs an engine through its C calls: the constructor stores the settings before it starts the
 * engine and signs a user in, and the destructor shuts it down again.
 */
#include "tests/system/host.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/json/utils.h"
#include "core/utils/guid.h"
#include "host/http/callbacks.h"

namespace velmora::test {
namespace {

constexpr std::size_t kMostFiller = 600;

}  // namespace

Host::Host(const std::string& configGuid) : engine_(configGuid) {
  // Each value is JSON text, so the consent string carries its own quotes, while 4 and 12000 go in
  // as bare numbers.
  const std::pair<ConfigKey, std::string> settings[] = {
      {ConfigKey::Consent, R"("true")"},
      {ConfigKey::BatchSize, std::to_string(kBatchSize)},
      {ConfigKey::EventFileRotationSize, std::to_string(kPartSize)},
      {ConfigKey::InvalidEventFileRotationSize, std::to_string(kPartSize)},
      {ConfigKey::BatchInterval, "10"},
      {ConfigKey::PauseInterval, "5"},
      {ConfigKey::RetryInterval, "[2,5]"},
      {ConfigKey::NetworkPollInterval, "10"},
  };
  for (const auto& [key, value] : settings) engine_.set(key, value);

  host::registerHttpCallbacksOnce();
  engine_.start();
  requireSuccess(velmora_setAccessToken(kAccessToken), "velmora_setAccessToken");
}

Host::~Host() {
  // These are expectations, since a throw from a destructor would end the process.
  EXPECT_EQ(velmora_ingest_stop_v2(engine_.handle()), 0);
  EXPECT_EQ(velmora_exit(), 0);
  EXPECT_EQ(velmora_offline(), 0);
}

void Host::goOnline() { requireSuccess(velmora_online(), "velmora_online"); }

void Host::goOffline() { requireSuccess(velmora_offline(), "velmora_offline"); }

Submission Host::submit(Dice& dice, bool batch) {
  std::string id = generateGuid();
  const std::string json =
      stringMapToJson({{kIdKey, id}, {"event.url", std::string(dice.below(kMostFiller), 'x')}});
  // The JSON already holds its own copy of the id, so moving it out before the call loses nothing.
  return {std::move(id),
          velmora_ingest_submitEvent(engine_.handle(), json.c_str(), batch, dice.oneIn(2), true)};
}

}  // namespace velmora::test
