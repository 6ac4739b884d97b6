#include "ingest/event/eventvalidator.h"

#include <gmock/gmock.h>

#include "core/types/errors.h"
#include "tests/support/errors.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using service::config::Pattern;
using service::config::ingest::Config;

class EventValidatorTest : public testing::Test {
 protected:
  /// The event after validation, or the name of the error.
  std::string validated(std::string_view event, int mode = 1, std::string_view overrides = "") {
    const IngestConfigProvider provider("guid", [&](const std::string&) { return config; }, {});
    auto payload = JsonDocument::parse(event).value();
    const auto error =
        test::errorOf([&] { EventValidator(provider).validatePayload(payload, mode, overrides); });
    return error ? error.message() : payload.toString();
  }

  Config config;
};

TEST_F(EventValidatorTest, RunsTheRulesAsTheModeAndTheFlagSay) {
  config.validation.rules = {{"a", {true, Pattern("x"), "unchecked"}}};
  const std::tuple<int, bool, bool> cases[] = {
      {0, true, false}, {-1, false, false}, {-1, true, true}, {1, false, true}, {-2, false, true}};
  for (const auto& [mode, flag, runs] : cases) {
    config.validation.flag = flag;
    EXPECT_EQ(validated(R"({"b":1})", mode), runs ? R"({"b":1,"a":"unchecked"})" : R"({"b":1})")
        << mode << ' ' << flag;
  }
}

TEST_F(EventValidatorTest, MatchesTheWholeTextOfATopLevelAttribute) {
  config.validation.rules = {{"a.b", {true, Pattern(R"(x|5|q"|\[true\])"), ""}},
                             {"optional", {false, Pattern("x"), "unused"}}};

  for (const char* event :
       {R"({"a.b":"x"})", R"({"a.b":5})", R"({"a.b":"q\""})", R"({"a.b":[true]})"}) {
    EXPECT_EQ(validated(event), event);
  }
  for (const char* event :
       {R"({"a.b":"xx"})", R"({"a.b":""})", R"({"A.B":"x"})", R"({"a":{"b":"x"}})",
        R"({"a.b":"y","a.b":"x"})", R"({"a.b":"x","optional":null})"}) {
    EXPECT_EQ(validated(event), "invalid_event_format") << event;
  }
}

TEST_F(EventValidatorTest, NamesOnlyTheFirstAttributeThatFails) {
  const test::LogCapture log(LogLevel::Warn);
  EXPECT_EQ(validated(R"({"event.type":"Click","event.subtype":"A B"})"), "invalid_event_format");
  EXPECT_THAT(log.lines(),
              testing::ElementsAre("warn: event.validator: Invalid attribute: event.subtype"));
}

TEST_F(EventValidatorTest, AValueThatIsTooHardToMatchIsAnInvalidEvent) {
  EXPECT_EQ(validated(R"({"event.subcategory":"EXPORTSETTINGSPANEL view"})"),
            "invalid_event_format");
}

TEST_F(EventValidatorTest, RefusesABadOverrideBeforeAnyRuleAndInEveryMode) {
  for (const int mode : {0, 1}) {
    EXPECT_EQ(validated(R"({"event.type":"Click"})", mode, "[]"), "invalid_json");
  }
}

}  // namespace
}  // namespace velmora
