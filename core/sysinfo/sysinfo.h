#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

/// Facts about the machine and this process, in UTF-8; nothing for what the machine cannot tell.
/// Thread-safe. Only `getLocale` and `getConnectionType` are cheap enough to call for every event.
namespace velmora::sysinfo {

/// Stays the same for as long as the system is installed.
std::optional<std::string> getMachineId();

/// Product, maker and family: Model-9_Big-Box_Line-1
std::optional<std::string> getDeviceName();

/// The system, its architecture and its bitness: Win-x64:64. Worked out once.
std::optional<std::string> getPlatform();

/// "x86", "x64", "ARM", "ARM64" or "unknown". Like the bitness, that of the system and not of this
/// process.
std::string getProcessorArchitecture();

/// "64" or "32".
std::string getOSBitness();

/// 10.0.19045
std::optional<std::string> getOSVersion();

/// Of the first Ethernet adapter: 00-1A-2B-3C-4D-5E
std::optional<std::string> getPrimaryMACAddress();

/// The user's: en-US
std::optional<std::string> getLocale();

/// The kind of network in use. No platform of ours tells it.
std::optional<std::string> getConnectionType();

std::optional<std::string> getProcessorName();

/// In Hz.
std::optional<std::uint64_t> getCpuSpeed();

/// Logical processors.
std::optional<std::uint64_t> getProcessorCount();

/// Of the system's drive, in bytes.
std::optional<std::uint64_t> getDiskSize();

/// In bytes.
std::optional<std::uint64_t> getRAMSize();

/// no pen support; supports touch with 10 touch points
std::optional<std::string> getPenTouchSupport();

/// Of the primary screen: 1920x1080
std::optional<std::string> getScreenResolution();

/// Kernel and user time of all threads since the process began; zero on failure.
std::chrono::duration<double> getProcessCpuTime();

/// The private memory of the process in KiB; zero on failure.
double getProcessMemory();

}  // namespace velmora::sysinfo
