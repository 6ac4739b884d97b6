#include <gmock/gmock.h>

#include <ctime>
#include <regex>
#include <set>

#include "core/utils/guid.h"
#include "core/utils/platform.h"
#include "core/utils/stringhelper.h"
#include "core/utils/timestamp.h"
#include "core/utils/unicode.h"
#include "tests/support/environment.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(StringHelperTest, FoldsAndTrimsAsciiOnly) {
  EXPECT_EQ(toLower("@AZ[ \xC3\x80"), "@az[ \xC3\x80");
  EXPECT_EQ(trim(" \t a b\xC2\xA0\r\n"), "a b\xC2\xA0");
  EXPECT_EQ(trim(" \n"), "");
}

TEST(StringHelperTest, ReadsALeadingNumberOrLogsAndGivesMinusOne) {
  const test::LogCapture log;
  const std::pair<const char*, int> cases[] = {{" 42", 42},       {"12abc", 12}, {"-7", -7},
                                               {"0x1F", 0},       {"", -1},      {"abc", -1},
                                               {"2147483648", -1}};
  for (const auto& [text, number] : cases) EXPECT_EQ(velmora::stoi(text), number) << text;
  EXPECT_EQ(log.count("error: utils: stoi failed: invalid str="), 3u);
}

TEST(UnicodeTest, ConvertsEveryLengthBothWays) {
  const std::string utf8 =
      "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
  const std::wstring wide = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF};
  EXPECT_EQ(toWide(utf8), wide);
  EXPECT_EQ(toUtf8(wide), utf8);
}

TEST(UnicodeTest, RefusesMalformedUtf8) {
  for (const char* text :
       {"\xBF", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x8F\xBF\xBF", "\xE2\x82", "\xE2(\xAC",
        "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80"}) {
    EXPECT_THAT([&] { toWide(text); },
                testing::ThrowsMessage<std::range_error>(testing::StrEq("bad conversion")))
        << testing::PrintToString(text);
  }
}

TEST(UnicodeTest, ReplacesALoneSurrogate) {
  EXPECT_EQ(toUtf8(std::wstring{0xDE00, 0xD83D, 'x', 0xD83D}), "\uFFFD\uFFFDx\uFFFD");
}

TEST(GuidTest, IsRandomLowerCaseVersion4) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string guid = generateGuid();
    ASSERT_TRUE(std::regex_match(guid, form)) << guid;
    ASSERT_TRUE(seen.insert(guid).second);
  }
  EXPECT_EQ(uuidToString({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xF0}),
            "00010203-0405-0607-0809-0a0b0c0d0ef0");
}

TEST(TimestampTest, CutsTheFractionAndCarriesTheOffsetIntoTheDate) {
  const TimePoint time = std::chrono::sys_days(2024y / 3 / 1) + 1h + 2min + 3s + Ticks(40'009);
  EXPECT_EQ(formatUtcTimestamp(time), "2024-03-01T01:02:03.004000Z");
  EXPECT_EQ(formatUtcTimestampSeconds(time + 990ms), "2024-03-01T01:02:03Z");
  EXPECT_EQ(formatLocalTimestamp(time, 2h), "2024-03-01T03:02:03.004+0200");
  EXPECT_EQ(formatLocalTimestamp(time, -210min), "2024-02-29T21:32:03.004-0330");
}

TEST(TimestampTest, LocalTimeFollowsTheZone) {
  test::setEnvironmentVariable("TZ", "TST-5");
  tzset();
  EXPECT_THAT(getLocalTimestamp(), testing::EndsWith("+0500"));
}

TEST(EnvironmentTest, ReadsAVariableOnlyWhileItIsSet) {
  test::setEnvironmentVariable("VELMORA_TEST", "some value");
  EXPECT_EQ(getEnvironmentVariable("VELMORA_TEST"), "some value");
  test::setEnvironmentVariable("VELMORA_TEST", "");
  EXPECT_EQ(getEnvironmentVariable("VELMORA_TEST"), std::nullopt);
}

}  // namespace
}  // namespace velmora
