#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>

namespace velmora {

/// The engine's unit of calendar time, 100 ns, on every platform.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using TimePoint = std::chrono::sys_time<Ticks>;

/// Now, on the system clock.
TimePoint getCurrentTime();

/// A configured interval as a duration. One that does not fit becomes the longest there is.
std::chrono::milliseconds toMilliseconds(std::uint64_t count);

/// Now, in local time: 2023-08-16T10:11:12.345+0200. Empty if the local time cannot be told.
std::string getLocalTimestamp();

/// Now, in the form of `formatUtcTimestamp`.
std::string getUtcTimestamp();

/// 2023-08-16T10:11:12.345+0200, for a zone that is `utcOffset` ahead of UTC.
std::string formatLocalTimestamp(TimePoint time, std::chrono::minutes utcOffset);

/// 2023-08-16T08:11:12.345678Z
std::string formatUtcTimestamp(TimePoint time);

/// 2023-08-16T08:11:12Z
std::string formatUtcTimestampSeconds(TimePoint time);

}  // namespace velmora
