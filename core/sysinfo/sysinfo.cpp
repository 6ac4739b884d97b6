#include "core/sysinfo/sysinfo.h"

#include "core/logging/log.h"
#include "core/sysinfo/format.h"
#include "core/sysinfo/machine.h"
#include "core/utils/lifetime.h"

namespace velmora::sysinfo {
namespace {

constexpr char kTag[] = "sysinfo";

std::optional<std::string> unlessEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

template <typename Fact>
std::optional<std::string> formatted(const std::optional<Fact>& fact) {
  if (!fact) return std::nullopt;
  return detail::format(*fact);
}

}  // namespace

std::optional<std::string> getMachineId() {
  return unlessEmpty(detail::formatMachineId(detail::readMachineId()));
}

std::optional<std::string> getDeviceName() { return formatted(detail::readDevice()); }

std::optional<std::string> getPlatform() {
  static const Immortal<std::string> platform(std::string(detail::systemName()) + '-' +
                                              getProcessorArchitecture() + ':' + getOSBitness());
  return *platform;
}

std::string getProcessorArchitecture() {
  const std::string_view architecture = detail::readArchitecture();
  VELMORA_LOG(Trace, kTag) << "arch=" << architecture;
  return std::string(architecture);
}

std::optional<std::string> getOSVersion() {
  auto version = detail::readOSVersion();
  if (version) VELMORA_LOG(Trace, kTag) << "os version=" << *version;
  return version;
}

std::optional<std::string> getPrimaryMACAddress() {
  return formatted(detail::readEthernetAddress());
}

std::optional<std::string> getLocale() {
  auto locale = detail::readLocale();
  if (locale) VELMORA_LOG(Trace, kTag) << "locale=" << *locale;
  return locale;
}

std::optional<std::string> getConnectionType() { return std::nullopt; }

std::optional<std::string> getProcessorName() { return unlessEmpty(detail::readProcessorName()); }

std::optional<std::string> getPenTouchSupport() { return formatted(detail::readDigitizer()); }

std::optional<std::string> getScreenResolution() { return formatted(detail::readScreen()); }

}  // namespace velmora::sysinfo
