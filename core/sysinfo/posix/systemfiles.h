#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sysinfo/machine.h"

namespace velmora::sysinfo::detail {

/// What the files in /etc, /proc and /sys tell of a Linux machine. Any of them may be missing.
class SystemFiles {
 public:
  /// `root` is the folder that holds them, with its closing slash.
  explicit SystemFiles(std::string root = "/");

  std::string machineId() const;
  std::string processorName() const;
  /// In Hz.
  std::optional<std::uint64_t> cpuSpeed() const;
  std::optional<Device> device() const;
  std::optional<MacAddress> ethernetAddress() const;
  std::optional<Digitizer> digitizer() const;
  std::optional<Screen> screen() const;
  /// In KiB, whether resident or swapped out.
  std::uint64_t privateMemory() const;

 private:
  /// The start of a file, trimmed; empty if it cannot be read.
  std::string read(const std::string& file) const;
  bool exists(const std::string& path) const;
  /// The paths of a folder's entries, sorted; nothing if it cannot be read.
  std::optional<std::vector<std::string>> list(const std::string& folder) const;
  std::optional<int> countTouchPoints(std::string_view eventDevice) const;

  std::string root_;
};

}  // namespace velmora::sysinfo::detail
