#pragma once

#include <string>

#include "core/sysinfo/machine.h"

/// The texts that `sysinfo.h` describes.
namespace velmora::sysinfo::detail {

/// Without braces, and trimmed.
std::string formatMachineId(std::string stored);

std::string format(const Device& device);
std::string format(const MacAddress& address);
std::string format(const Digitizer& digitizer);
std::string format(const Screen& screen);

}  // namespace velmora::sysinfo::detail
