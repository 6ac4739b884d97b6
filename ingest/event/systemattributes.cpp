/*
 * Gathers what events tell of the machine, in two forms. The fixed facts are built as owned JSON
 * or maps, and the circumstances of an event are read into an EventEnvironment first. The
 * attribute lists are then made as views into that environment, which therefore has to outlive
 * them.
 */
#include "ingest/event/systemattributes.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/network/onlineflag.h"
#include "core/sysinfo/sysinfo.h"
#include "core/types/version.h"
#include "core/utils/timestamp.h"

namespace velmora {
namespace {

using Reading = std::optional<std::string>;

// Gives literals, so an AttributeList may keep the view.
constexpr std::string_view boolToString(bool value) { return value ? "true" : "false"; }

// Keeps an unknown number apart from 0: 8 becomes "8", 0 becomes "0", and no number stays no
// reading.
Reading inDecimal(std::optional<std::uint64_t> number) {
  return number ? Reading(std::to_string(*number)) : std::nullopt;
}

// Leaves out absent readings only; one that is present but empty is entered.
EventWriter::Map mapOfKnown(std::initializer_list<std::pair<const char*, Reading>> readings) {
  EventWriter::Map map;
  for (const auto& [name, value] : readings) {
    if (value) map.emplace(name, *value);
  }
  return map;
}

}  // namespace

std::string buildSourceSystemAttributes() {
  std::string json;
  // An unknown value is passed as an empty text, for which the writer leaves the attribute out.
  EventWriter(json)
      .setEntityDatasdk({{"version", kEngineVersion}})
      .setEventDeviceGuid(sysinfo::getMachineId().value_or(""))
      .setSourceDevice(sysinfo::getDeviceName().value_or(""))
      .setSourcePlatform(sysinfo::getPlatform().value_or(""))
      .setSourceOsVersion(sysinfo::getOSVersion().value_or(""))
      .write();
  return json;
}

EventWriter::Map buildDeviceMap() {
  return mapOfKnown({
      {"cpu_processor", sysinfo::getProcessorName()},
      {"cpu_num_cores", inDecimal(sysinfo::getProcessorCount())},
      {"cpu_speed", inDecimal(sysinfo::getCpuSpeed())},
      {"device_guid", sysinfo::getMachineId()},
      {"device_resolution", sysinfo::getScreenResolution()},
      {"hdd_size", inDecimal(sysinfo::getDiskSize())},
      {"nic_guid", sysinfo::getPrimaryMACAddress()},
      {"ram_size", inDecimal(sysinfo::getRAMSize())},
      {"pen_touch", sysinfo::getPenTouchSupport()},
  });
}

EventWriter::Map buildSourceMap() {
  return mapOfKnown({
      {"device", sysinfo::getDeviceName()},
      {"platform", sysinfo::getPlatform()},
      {"os_version", sysinfo::getOSVersion()},
  });
}

EventEnvironment readEventEnvironment() {
  return {.timestamp = getLocalTimestamp(),
          .connectionType = sysinfo::getConnectionType(),
          .language = sysinfo::getLocale(),
          .offline = !isNetworkOnline()};
}

// Adds at most four attributes, which is all that an AttributeList holds: a fifth add would throw
// from at(). The offline flag is added in any case, so the list is not empty.
AttributeList buildEnvironmentMap(const EventEnvironment& environment) {
  AttributeList map;
  if (environment.connectionType) map.add("connection_type", *environment.connectionType);
  if (!environment.timestamp.empty()) map.add("dts_end", environment.timestamp);
  if (environment.language) map.add("language", *environment.language);
  map.add("offline", boolToString(environment.offline));
  return map;
}

AttributeList buildEventSystemAttributes(const EventEnvironment& environment) {
  AttributeList attributes;
  // Takes the reading by reference to the very type of the fields. A converted copy would die with
  // the call and leave the list with a dangling view.
  const auto addUnlessEmpty = [&](std::string_view name, const Reading& value) {
    if (value && !value->empty()) attributes.add(name, *value);
  };
  addUnlessEmpty("event.connection", environment.connectionType);
  addUnlessEmpty("event.language", environment.language);
  attributes.add("event.offline", boolToString(environment.offline));
  return attributes;
}

}  // namespace velmora
