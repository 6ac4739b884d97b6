#include "core/sysinfo/machine.h"

#include <windows.h>

#include <iphlpapi.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <new>

#include "core/logging/log.h"
#include "core/sysinfo/sysinfo.h"
#include "core/utils/timestamp.h"
#include "core/utils/unicode.h"

namespace velmora::sysinfo {
namespace {

constexpr char kTag[] = "sysinfo";

constexpr wchar_t kBiosKey[] = LR"(HARDWARE\DESCRIPTION\System\BIOS)";
constexpr wchar_t kProcessorKey[] = LR"(Hardware\Description\System\CentralProcessor\0)";
constexpr wchar_t kMachineIdKey[] = LR"(SOFTWARE\Microsoft\SQMClient)";

bool readRegistry(const wchar_t* key, const wchar_t* name, DWORD type, void* value, DWORD& size) {
  return RegGetValueW(HKEY_LOCAL_MACHINE, key, name, type, nullptr, value, &size) == ERROR_SUCCESS;
}

/// Empty for a value that is missing or no string.
std::string readRegistryString(const wchar_t* key, const wchar_t* name) {
  DWORD size = 0;
  if (!readRegistry(key, name, RRF_RT_REG_SZ, nullptr, size)) return {};
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (!readRegistry(key, name, RRF_RT_REG_SZ, value.data(), size)) return {};
  return toUtf8(value.c_str());
}

SYSTEM_INFO nativeSystemInfo() {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  return info;
}

Ticks toTicks(const FILETIME& time) {
  return Ticks(std::int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

/// Storage for a linked list that begins at the first element; empty on failure.
std::vector<IP_ADAPTER_INFO> listAdapters() try {
  std::vector<IP_ADAPTER_INFO> adapters(1);
  ULONG size = sizeof(IP_ADAPTER_INFO);
  ULONG result = GetAdaptersInfo(adapters.data(), &size);
  if (result == ERROR_BUFFER_OVERFLOW) {
    adapters.resize(size / sizeof(IP_ADAPTER_INFO) + 1);
    result = GetAdaptersInfo(adapters.data(), &size);
  }
  if (result == NO_ERROR) return adapters;
  VELMORA_LOG(Error, kTag) << "GetAdaptersInfo failed with error:" << result;
  return {};
} catch (const std::bad_alloc&) {
  VELMORA_LOG(Error, kTag) << "Error allocating memory needed to call GetAdaptersinfo";
  return {};
}

}  // namespace

namespace detail {

std::string_view systemName() { return "Win"; }

std::string_view readArchitecture() {
  switch (nativeSystemInfo().wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
      return "x86";
    case PROCESSOR_ARCHITECTURE_AMD64:
      return "x64";
    case PROCESSOR_ARCHITECTURE_ARM:
      return "ARM";
    case PROCESSOR_ARCHITECTURE_ARM64:
      return "ARM64";
    default:
      return "unknown";
  }
}

std::string readMachineId() { return readRegistryString(kMachineIdKey, L"MachineId"); }

std::string readProcessorName() {
  return readRegistryString(kProcessorKey, L"ProcessorNameString");
}

std::optional<std::string> readOSVersion() {
  const DWORD version = GetVersion();
  const unsigned build = version & 0x80000000 ? 0 : HIWORD(version);
  return std::to_string(LOBYTE(version)) + '.' + std::to_string(HIBYTE(version)) + '.' +
         std::to_string(build);
}

std::optional<std::string> readLocale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return std::nullopt;
  return toUtf8(name);
}

std::optional<Device> readDevice() {
  return Device{.product = readRegistryString(kBiosKey, L"SystemProductName"),
                .manufacturer = readRegistryString(kBiosKey, L"SystemManufacturer"),
                .family = readRegistryString(kBiosKey, L"SystemFamily")};
}

std::optional<MacAddress> readEthernetAddress() {
  const std::vector<IP_ADAPTER_INFO> adapters = listAdapters();
  if (adapters.empty()) return std::nullopt;

  for (const IP_ADAPTER_INFO* adapter = adapters.data(); adapter; adapter = adapter->Next) {
    if (adapter->Type != MIB_IF_TYPE_ETHERNET) continue;
    const UINT length = std::min<UINT>(adapter->AddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
    return MacAddress(adapter->Address, adapter->Address + length);
  }
  return std::nullopt;
}

std::optional<Digitizer> readDigitizer() {
  const int flags = GetSystemMetrics(SM_DIGITIZER);
  return Digitizer{.pen = (flags & (NID_INTEGRATED_PEN | NID_EXTERNAL_PEN)) != 0,
                   .touch = (flags & (NID_INTEGRATED_TOUCH | NID_EXTERNAL_TOUCH)) != 0,
                   .touchPoints = GetSystemMetrics(SM_MAXIMUMTOUCHES)};
}

std::optional<Screen> readScreen() {
  return Screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace detail

std::string getOSBitness() {
  if constexpr (sizeof(void*) == 8) return "64";
  BOOL underWow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &underWow64) && underWow64 ? "64" : "32";
}

std::optional<std::uint64_t> getCpuSpeed() {
  DWORD megahertz = 0;
  DWORD size = sizeof megahertz;
  if (!readRegistry(kProcessorKey, L"~MHz", RRF_RT_REG_DWORD, &megahertz, size)) {
    return std::nullopt;
  }
  return std::uint64_t{megahertz} * 1'000'000;
}

std::optional<std::uint64_t> getProcessorCount() { return nativeSystemInfo().dwNumberOfProcessors; }

std::optional<std::uint64_t> getDiskSize() {
  ULARGE_INTEGER total{};
  if (SHGetDiskFreeSpaceExW(L"C:", nullptr, &total, nullptr)) return total.QuadPart;
  const DWORD error = GetLastError();
  VELMORA_LOG(Error, kTag) << "SHGetDiskFreeSpace returned error=" << error;
  return std::nullopt;
}

std::optional<std::uint64_t> getRAMSize() {
  ULONGLONG kibibytes = 0;
  if (GetPhysicallyInstalledSystemMemory(&kibibytes)) return kibibytes * 1024;
  const DWORD error = GetLastError();
  VELMORA_LOG(Error, kTag) << "GetPhysicallyInstalledSystemMemory returned error=" << error;
  return std::nullopt;
}

std::chrono::duration<double> getProcessCpuTime() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return {};
  return toTicks(kernel) + toTicks(user);
}

double getProcessMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.PagefileUsage) / 1024;
}

}  // namespace velmora::sysinfo
