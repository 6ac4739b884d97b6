#include "core/sysinfo/posix/systemfiles.h"

#include <fcntl.h>
#include <linux/input.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <utility>

#include "core/filesystem/native.h"
#include "core/utils/posix/descriptor.h"
#include "core/utils/stringhelper.h"

namespace velmora::sysinfo::detail {
namespace {

/// Enough for every file but /proc/cpuinfo, where only the first processor matters.
constexpr std::size_t kReadLimit = 8192;
constexpr int kHexadecimal = 16;

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    parts.push_back(text.substr(0, text.find(separator)));
    text.remove_prefix(std::min(parts.back().size() + 1, text.size()));
  }
  return parts;
}

/// The number that `text` starts with.
template <typename Number, typename... Base>
std::optional<Number> parse(std::string_view text, Base... base) {
  Number number{};
  if (std::from_chars(text.begin(), text.end(), number, base...).ec != std::errc()) {
    return std::nullopt;
  }
  return number;
}

/// The value of the first line "name: value"; empty if there is none.
std::string_view field(std::string_view lines, std::string_view name) {
  for (const std::string_view line : split(lines, '\n')) {
    const std::size_t colon = line.find(':');
    if (colon != line.npos && trim(line.substr(0, colon)) == name) {
      return trim(line.substr(colon + 1));
    }
  }
  return {};
}

/// The kernel writes a set of bits as hexadecimal words, the highest first.
bool hasBit(std::string_view bitmap, std::size_t bit) {
  constexpr std::size_t kWordBits = sizeof(unsigned long) * CHAR_BIT;
  const auto words = split(bitmap, ' ');
  if (bit / kWordBits >= words.size()) return false;
  const auto word = parse<unsigned long>(words.rbegin()[bit / kWordBits], kHexadecimal);
  return (word.value_or(0) >> bit % kWordBits & 1) != 0;
}

std::optional<MacAddress> parseAddress(std::string_view text) {
  MacAddress address;
  for (const std::string_view part : split(text, ':')) {
    const auto byte = parse<std::uint8_t>(part, kHexadecimal);
    if (!byte) return std::nullopt;
    address.push_back(*byte);
  }
  if (address.empty()) return std::nullopt;
  return address;
}

}  // namespace

SystemFiles::SystemFiles(std::string root) : root_(std::move(root)) {}

std::string SystemFiles::machineId() const {
  for (const char* file : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
    // Until a first boot has completed, the file holds this word.
    if (std::string id = read(file); !id.empty() && id != "uninitialized") return id;
  }
  return {};
}

std::string SystemFiles::processorName() const {
  return std::string(field(read("proc/cpuinfo"), "model name"));
}

std::optional<std::uint64_t> SystemFiles::cpuSpeed() const {
  // Where the clock is scaled, /proc/cpuinfo has only the speed of the moment.
  const std::string scaling = "sys/devices/system/cpu/cpu0/cpufreq/";
  for (const char* file : {"base_frequency", "cpuinfo_max_freq"}) {
    if (const auto kilohertz = parse<std::uint64_t>(read(scaling + file))) return *kilohertz * 1000;
  }
  const auto megahertz = parse<double>(field(read("proc/cpuinfo"), "cpu MHz"));
  if (!megahertz || *megahertz <= 0) return std::nullopt;
  return std::llround(*megahertz * 1e6);
}

std::optional<Device> SystemFiles::device() const {
  const std::string folder = "sys/class/dmi/id/";
  Device found{.product = read(folder + "product_name"),
               .manufacturer = read(folder + "sys_vendor"),
               .family = read(folder + "product_family")};
  if (found.product.empty() && found.manufacturer.empty() && found.family.empty()) {
    return std::nullopt;
  }
  return found;
}

std::optional<MacAddress> SystemFiles::ethernetAddress() const {
  const auto adapters = list("sys/class/net");
  if (!adapters) return std::nullopt;

  // Hardware comes first, since a bridge or a tunnel may get a new address at every boot.
  std::map<std::pair<bool, int>, MacAddress> ranked;
  for (const std::string& adapter : *adapters) {
    // The type does not tell wireless adapters from wired ones.
    if (parse<int>(read(adapter + "/type")) != ARPHRD_ETHER || exists(adapter + "/wireless") ||
        exists(adapter + "/phy80211")) {
      continue;
    }
    const bool isVirtual = !exists(adapter + "/device");
    const int index = parse<int>(read(adapter + "/ifindex")).value_or(INT_MAX);
    if (const auto address = parseAddress(read(adapter + "/address"))) {
      ranked.emplace(std::pair(isVirtual, index), *address);
    }
  }
  if (ranked.empty()) return std::nullopt;
  return ranked.begin()->second;
}

std::optional<Digitizer> SystemFiles::digitizer() const {
  const auto inputs = list("sys/class/input");
  if (!inputs) return std::nullopt;

  Digitizer found;
  for (const std::string& input : *inputs) {
    const std::string name = input.substr(input.rfind('/') + 1);
    if (!name.starts_with("event")) continue;

    const std::string keys = read(input + "/device/capabilities/key");
    const bool isOnScreen = hasBit(read(input + "/device/properties"), INPUT_PROP_DIRECT);
    if (hasBit(keys, BTN_TOOL_PEN)) {
      found.pen = true;
    } else if (isOnScreen && hasBit(keys, BTN_TOUCH)) {
      const auto points = countTouchPoints(name);
      if (!points) return std::nullopt;
      found.touch = true;
      found.touchPoints = std::max(found.touchPoints, *points);
    }
  }
  return found;
}

std::optional<Screen> SystemFiles::screen() const {
  const auto connectors = list("sys/class/drm");
  if (!connectors) return std::nullopt;

  for (const std::string& connector : *connectors) {
    if (read(connector + "/status") != "connected") continue;
    // The screen's own mode is listed first.
    const std::string modes = read(connector + "/modes");
    const auto sides = split(modes, 'x');
    if (sides.size() < 2) continue;
    const auto width = parse<int>(sides[0]);
    const auto height = parse<int>(sides[1]);
    if (width && height) return Screen{*width, *height};
  }
  return std::nullopt;
}

std::uint64_t SystemFiles::privateMemory() const {
  const std::string status = read("proc/self/status");
  return parse<std::uint64_t>(field(status, "RssAnon")).value_or(0) +
         parse<std::uint64_t>(field(status, "VmSwap")).value_or(0);
}

std::string SystemFiles::read(const std::string& file) const {
  const UniqueDescriptor descriptor(open((root_ + file).c_str(), O_RDONLY | O_CLOEXEC));
  if (!descriptor) return {};

  std::string text(kReadLimit, '\0');
  const ssize_t size =
      uninterrupted([&] { return ::read(descriptor.get(), text.data(), text.size()); });
  if (size < 0) return {};
  text.resize(size);
  return std::string(trim(text));
}

bool SystemFiles::exists(const std::string& path) const {
  return access((root_ + path).c_str(), F_OK) == 0;
}

std::optional<std::vector<std::string>> SystemFiles::list(const std::string& folder) const {
  std::vector<std::string> paths;
  // Not `Filesystem::listDirectory`, which would log a missing folder as an error.
  const auto failure = native::listFolder(Path(root_ + folder), [&](const std::string& name) {
    if (!name.starts_with('.')) paths.push_back(folder + '/' + name);
    return true;
  });
  if (failure) return std::nullopt;
  std::ranges::sort(paths);
  return paths;
}

/// Only the device itself knows, and not every user may open it.
std::optional<int> SystemFiles::countTouchPoints(std::string_view eventDevice) const {
  const std::string path = root_ + "dev/input/" + std::string(eventDevice);
  const UniqueDescriptor input(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  input_absinfo slots{};
  if (!input || ioctl(input.get(), EVIOCGABS(ABS_MT_SLOT), &slots) != 0) return std::nullopt;
  return slots.maximum + 1;
}

}  // namespace velmora::sysinfo::detail
