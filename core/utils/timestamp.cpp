#include "core/utils/timestamp.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "core/utils/platform.h"

namespace velmora {
namespace {

using std::chrono::floor;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

/// Writes the date, the time of day and then `extra` over the runs of zeros in `pattern`.
/// Every event is stamped, and MinGW's `strftime` lacks half of what these forms need.
std::string format(std::string_view pattern, TimePoint time,
                   std::initializer_list<std::int64_t> extra = {}) {
  std::string text(pattern);
  std::size_t end = 0;
  const auto put = [&](std::int64_t value) {
    while (text[end] != '0') ++end;
    const std::size_t begin = end;
    while (text[end] == '0') ++end;
    for (std::size_t at = end; at-- > begin; value /= 10) {
      text[at] = static_cast<char>('0' + value % 10);
    }
  };

  const auto day = floor<std::chrono::days>(time);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss clock(floor<seconds>(time - day));
  put(static_cast<int>(date.year()));
  put(static_cast<unsigned>(date.month()));
  put(static_cast<unsigned>(date.day()));
  put(clock.hours().count());
  put(clock.minutes().count());
  put(clock.seconds().count());
  std::ranges::for_each(extra, put);
  return text;
}

template <typename Unit>
std::int64_t fractionOfSecond(TimePoint time) {
  return floor<Unit>(time - floor<seconds>(time)).count();
}

}  // namespace

TimePoint getCurrentTime() { return floor<Ticks>(std::chrono::system_clock::now()); }

milliseconds toMilliseconds(std::uint64_t count) {
  return milliseconds(std::min<std::uint64_t>(count, milliseconds::max().count()));
}

std::string getLocalTimestamp() {
  const TimePoint now = getCurrentTime();
  const auto offset = getUtcOffset(floor<seconds>(now));
  return offset ? formatLocalTimestamp(now, *offset) : std::string();
}

std::string getUtcTimestamp() { return formatUtcTimestamp(getCurrentTime()); }

std::string formatLocalTimestamp(TimePoint time, std::chrono::minutes utcOffset) {
  const std::chrono::hh_mm_ss offset(utcOffset);
  const std::int64_t zone = offset.hours().count() * 100 + offset.minutes().count();
  return format(
      offset.is_negative() ? "0000-00-00T00:00:00.000-0000" : "0000-00-00T00:00:00.000+0000",
      time + utcOffset, {fractionOfSecond<milliseconds>(time), zone});
}

std::string formatUtcTimestamp(TimePoint time) {
  return format("0000-00-00T00:00:00.000000Z", time, {fractionOfSecond<microseconds>(time)});
}

std::string formatUtcTimestampSeconds(TimePoint time) {
  return format("0000-00-00T00:00:00Z", time);
}

}  // namespace velmora
