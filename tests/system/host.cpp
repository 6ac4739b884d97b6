#include "tests/system/host.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "core/json/utils.h"
#include "core/types/core_types.h"
#include "core/utils/guid.h"
#include "host/http/callbacks.h"
#include "ingest/session/configkey.h"

namespace velmora::test {
namespace {

constexpr std::size_t kMostFiller = 600;

void require(int result) {
  if (result != 0) throw std::runtime_error("the engine gave " + std::to_string(result));
}

void configure(const char* configGuid) {
  require(velmora_setIngestConfig(configGuid, static_cast<int>(Environment::Prod), "project", "key",
                                  static_cast<int>(SourceType::Host),
                                  static_cast<int>(SourceCategory::Desktop),
                                  static_cast<int>(Consent::True)));

  const std::pair<ConfigKey, std::string> settings[] = {
      {ConfigKey::BatchSize, std::to_string(kBatchSize)},
      {ConfigKey::EventFileRotationSize, std::to_string(kPartSize)},
      {ConfigKey::InvalidEventFileRotationSize, std::to_string(kPartSize)},
      {ConfigKey::BatchInterval, "10"},
      {ConfigKey::PauseInterval, "5"},
      {ConfigKey::RetryInterval, "[2,5]"},
      {ConfigKey::NetworkPollInterval, "10"},
  };
  for (const auto& [key, value] : settings) {
    require(velmora_setConfig(configGuid, static_cast<int>(key), value.c_str()));
  }
}

}  // namespace

Host::Host(const std::string& configGuid) {
  host::registerHttpCallbacksOnce();
  configure(configGuid.c_str());
  require(velmora_ingest_start(configGuid.c_str(), nullptr, nullptr, &instance_));
  require(velmora_setAccessToken(kAccessToken));
}

Host::~Host() {
  EXPECT_EQ(velmora_ingest_stop_v2(instance_), 0);
  EXPECT_EQ(velmora_exit(), 0);
  EXPECT_EQ(velmora_offline(), 0);
}

void Host::goOnline() { require(velmora_online()); }

void Host::goOffline() { require(velmora_offline()); }

Submission Host::submit(Dice& dice, bool batch) {
  std::string id = generateGuid();
  const std::string json =
      stringMapToJson({{kIdKey, id}, {"event.url", std::string(dice.below(kMostFiller), 'x')}});
  return {std::move(id),
          velmora_ingest_submitEvent(instance_, json.c_str(), batch, dice.oneIn(2), true)};
}

}  // namespace velmora::test
