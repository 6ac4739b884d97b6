#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The platform's raw answers, from which shared code makes the texts of `sysinfo.h`. The getters
/// there that need no more work are defined by the platform directly.
namespace velmora::sysinfo::detail {

struct Device {
  std::string product;
  std::string manufacturer;
  std::string family;
};

struct Digitizer {
  bool pen = false;
  bool touch = false;
  int touchPoints = 0;
};

struct Screen {
  int width = 0;
  int height = 0;
};

using MacAddress = std::vector<std::uint8_t>;

/// "Win" or "Linux".
std::string_view systemName();
std::string_view readArchitecture();

/// Empty if unknown.
std::string readMachineId();
/// Empty if unknown.
std::string readProcessorName();

std::optional<std::string> readOSVersion();
std::optional<std::string> readLocale();
std::optional<Device> readDevice();
std::optional<MacAddress> readEthernetAddress();
std::optional<Digitizer> readDigitizer();
std::optional<Screen> readScreen();

}  // namespace velmora::sysinfo::detail
