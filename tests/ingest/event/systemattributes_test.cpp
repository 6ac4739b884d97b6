#include "ingest/event/systemattributes.h"

#include <gmock/gmock.h>

#include "core/json/utils.h"
#include "core/network/onlineflag.h"
#include "core/sysinfo/sysinfo.h"
#include "core/utils/timestamp.h"

namespace velmora {
namespace {

std::string describe(const AttributeList& attributes) {
  std::string text;
  for (const auto& [name, value] : attributes) text.append(name).append("=").append(value) += ';';
  return text;
}

template <typename Value>
void expectEntry(const EventWriter::Map& map, const std::string& key,
                 const std::optional<Value>& reading) {
  ASSERT_EQ(map.contains(key), reading.has_value()) << key;
  if (!reading) return;
  EXPECT_EQ(map.at(key), (testing::Message() << *reading).GetString()) << key;
}

TEST(SystemAttributesTest, CarryWhatTheMachineTellsUnchangedAndNothingElse) {
  const auto device = buildDeviceMap();
  expectEntry(device, "cpu_processor", sysinfo::getProcessorName());
  expectEntry(device, "cpu_num_cores", sysinfo::getProcessorCount());
  expectEntry(device, "device_guid", sysinfo::getMachineId());
  expectEntry(device, "device_resolution", sysinfo::getScreenResolution());
  expectEntry(device, "hdd_size", sysinfo::getDiskSize());
  expectEntry(device, "nic_guid", sysinfo::getPrimaryMACAddress());
  expectEntry(device, "ram_size", sysinfo::getRAMSize());
  expectEntry(device, "pen_touch", sysinfo::getPenTouchSupport());
  // The clock of a processor may change between two readings.
  EXPECT_EQ(device.contains("cpu_speed"), sysinfo::getCpuSpeed().has_value());

  const std::string json = buildSourceSystemAttributes();
  EXPECT_THAT(json, testing::StartsWith(R"({"entity.datasdk":{"version":"1.39.0+20230816"},)"));
  const auto attributes = parseStringMap(json);
  expectEntry(attributes, "event.device_guid", sysinfo::getMachineId());

  const auto source = buildSourceMap();
  for (const auto& [key, reading] : {std::pair("device", sysinfo::getDeviceName()),
                                     std::pair("platform", sysinfo::getPlatform()),
                                     std::pair("os_version", sysinfo::getOSVersion())}) {
    expectEntry(source, key, reading);
    expectEntry(attributes, std::string("source.") + key, reading);
  }
}

TEST(SystemAttributesTest, TheEnvironmentIsReadAnewForEachEvent) {
  for (const bool online : {true, false}) {
    setNetworkOnline(online);
    const EventEnvironment environment = readEventEnvironment();
    EXPECT_EQ(environment.offline, !online);
    EXPECT_EQ(environment.language, sysinfo::getLocale());
    EXPECT_EQ(environment.timestamp.size(), getLocalTimestamp().size());
  }
}

TEST(SystemAttributesTest, AnUnknownLanguageIsLeftOutAndAnEmptyOneStaysInTheEntityOnly) {
  const struct {
    EventEnvironment environment;
    std::string entity;
    std::string attributes;
  } cases[] = {
      {{"now", {}, "en-US", false},
       "dts_end=now;language=en-US;offline=false;",
       "event.language=en-US;event.offline=false;"},
      {{"now", {}, "", true}, "dts_end=now;language=;offline=true;", "event.offline=true;"},
      {{"", {}, {}, true}, "offline=true;", "event.offline=true;"},
  };
  for (const auto& [environment, entity, attributes] : cases) {
    EXPECT_EQ(describe(buildEnvironmentMap(environment)), entity);
    EXPECT_EQ(describe(buildEventSystemAttributes(environment)), attributes);
  }
}

}  // namespace
}  // namespace velmora
