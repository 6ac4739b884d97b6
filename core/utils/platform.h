#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

std::uint32_t getCurrentProcessId();
std::uint32_t getCurrentThreadId();

/// Nothing for a variable that is unset or empty; Windows knows no difference between the two.
std::optional<std::string> getEnvironmentVariable(const char* name);

/// How far local time is ahead of UTC at `time`; nothing if the platform cannot tell.
std::optional<std::chrono::minutes> getUtcOffset(std::chrono::sys_seconds time);

/// True once the system has ended every other thread, wherever it stood. Windows does so before
/// it runs a DLL's destructors; Linux never does.
bool areOtherThreadsGone();

/// To be called before waiting for another thread. If they are all gone the wait would never end,
/// so this ends the process with the exit code it was leaving with, as Windows itself does for a
/// lock whose owner is gone.
void endProcessIfAlone();

}  // namespace velmora
