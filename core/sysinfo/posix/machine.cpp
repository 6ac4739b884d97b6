#include "core/sysinfo/machine.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "core/logging/log.h"
#include "core/sysinfo/posix/systemfiles.h"
#include "core/sysinfo/sysinfo.h"
#include "core/utils/platform.h"
#include "core/utils/stringhelper.h"

namespace velmora::sysinfo {
namespace {

constexpr char kTag[] = "sysinfo";

struct Architecture {
  std::string_view machinePrefix;
  std::string_view name;
};

constexpr Architecture kArchitectures[] = {
    {"x86_64", "x64"}, {"i386", "x86"},      {"i486", "x86"}, {"i586", "x86"},
    {"i686", "x86"},   {"aarch64", "ARM64"}, {"arm", "ARM"},
};

/// All texts are empty on failure.
utsname describeKernel() {
  utsname kernel{};
  uname(&kernel);
  return kernel;
}

std::optional<std::uint64_t> systemValue(int name) {
  const long value = sysconf(name);
  if (value <= 0) return std::nullopt;
  return value;
}

/// False for "C" and "POSIX", and for stray bytes that would spoil every event.
bool isLanguageTag(std::string_view name) {
  const auto fits = [](char c) {
    return (toLower(c) >= 'a' && toLower(c) <= 'z') || (c >= '0' && c <= '9') || c == '-';
  };
  return name.size() >= 2 && name != "POSIX" && std::ranges::all_of(name, fits);
}

}  // namespace

namespace detail {

std::string_view systemName() { return "Linux"; }

std::string_view readArchitecture() {
  const std::string machine = describeKernel().machine;
  for (const auto& [prefix, name] : kArchitectures) {
    if (machine.starts_with(prefix)) return name;
  }
  return "unknown";
}

std::string readMachineId() { return SystemFiles().machineId(); }

std::string readProcessorName() { return SystemFiles().processorName(); }

std::optional<std::string> readOSVersion() {
  const std::string release = describeKernel().release;
  std::string numbers = release.substr(0, release.find_first_not_of("0123456789."));
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

// From the environment, since the C locale is whatever the host has made it.
std::optional<std::string> readLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto name = getEnvironmentVariable(variable);
    if (!name) continue;

    // language_TERRITORY.encoding@modifier
    name->resize(std::min(name->find_first_of(".@"), name->size()));
    std::ranges::replace(*name, '_', '-');
    if (!isLanguageTag(*name)) break;
    return name;
  }
  return std::nullopt;
}

std::optional<Device> readDevice() { return SystemFiles().device(); }

std::optional<MacAddress> readEthernetAddress() { return SystemFiles().ethernetAddress(); }

std::optional<Digitizer> readDigitizer() { return SystemFiles().digitizer(); }

std::optional<Screen> readScreen() { return SystemFiles().screen(); }

}  // namespace detail

std::string getOSBitness() {
  const std::string machine = describeKernel().machine;
  return sizeof(void*) == 8 || machine.find("64") != machine.npos ? "64" : "32";
}

std::optional<std::uint64_t> getCpuSpeed() { return detail::SystemFiles().cpuSpeed(); }

std::optional<std::uint64_t> getProcessorCount() { return systemValue(_SC_NPROCESSORS_ONLN); }

std::optional<std::uint64_t> getDiskSize() {
  struct statvfs disk {};
  if (statvfs("/", &disk) == 0) return std::uint64_t{disk.f_blocks} * disk.f_frsize;
  const int error = errno;
  VELMORA_LOG(Error, kTag) << "statvfs returned error=" << error;
  return std::nullopt;
}

std::optional<std::uint64_t> getRAMSize() {
  const auto pages = systemValue(_SC_PHYS_PAGES);
  const auto pageSize = systemValue(_SC_PAGESIZE);
  if (!pages || !pageSize) return std::nullopt;
  return *pages * *pageSize;
}

std::chrono::duration<double> getProcessCpuTime() {
  timespec time{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0) return {};
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

double getProcessMemory() { return static_cast<double>(detail::SystemFiles().privateMemory()); }

}  // namespace velmora::sysinfo
