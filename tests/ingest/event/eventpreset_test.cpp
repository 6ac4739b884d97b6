/*
 * Checks how an event's text becomes the payload that is stored, and how the user is added to it
 * later. The preset combines the fetched configuration, the engine's own attributes, common
 * attributes, the event and an override; getEventPayload() builds the stored text, and
 * addUserEntities() completes it for sending. Most tests compare member order as well as values,
 * so they parse into ordered JSON.
 */
#include "ingest/event/eventpreset.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

#include "core/json/utils.h"
#include "core/types/errors.h"
#include "ingest/event/systemattributes.h"
#include "tests/support/errors.h"
#include "tests/support/logcapture.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;
using service::config::ingest::Config;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Gives the names in the order in which they were written, as the ordered type does not sort them.
std::vector<std::string> namesOf(const Json& object) {
  std::vector<std::string> names;
  for (const auto& member : object.items()) names.push_back(member.key());
  return names;
}

// Supplies the configuration without a network. The tests below expect its project, and its
// category as "DESKTOP".
Config fetchConfig(const std::string& /*configGuid*/) {
  Config config;
  config.setup.project = "paint";
  config.setup.sourceCategory = SourceCategory::Desktop;
  return config;
}

class EventPresetTest : public testing::Test {
 protected:
  /// The payload of `event`, which must be compact and hold no name twice.
  Json payloadOf(std::string_view event, int validate = kDoNotValidate,
                 std::string_view overrides = "{}") const {
    const std::string text = preset.getEventPayload(event, validate, overrides);
    Json payload = Json::parse(text);
    // Parsing drops blanks and keeps one member per name, so {"a":1,"a":2} would come back shorter
    // than it was.
    EXPECT_EQ(payload.dump(), text);
    return payload;
  }

  Json dataOf(std::string_view event) const { return payloadOf(event)["data"]; }

  // Declared before the preset, which is built from it; members are initialised in this order and
  // destroyed in reverse.
  IngestConfigProvider provider{"guid", fetchConfig, {}};
  EventPreset preset{provider};
};

TEST_F(EventPresetTest, PutsEveryMemberInItsPlace) {
  preset.addCommonAttributes({{"common", "1"}});
  preset.setSessionGuid("first");
  preset.setSessionGuid("second");
  // An empty GUID is ignored, so "second" stays.
  preset.setSessionGuid("");
  Json payload = payloadOf(R"({ "z": 1.5, "event.type": "click", "a": [] })", 1,
                           R"({"extra":true,"environment":"other"})");
  Json& data = payload["data"];

  // The expected order is the engine's attributes, then the event's members in their own order,
  // then defaults for those that the event left out. As it names its type, only subcategory,
  // subtype and workflow follow.
  std::vector<std::string> names = namesOf(Json::parse(buildSourceSystemAttributes()));
  names.insert(names.end(),
               {"event.category", "event.session_guid", "entity.device", "entity.source", "common",
                "event.dts_end", "event.guid", "entity.env"});
  // Whether a language is known depends on the machine, so the name is expected only where there
  // is one.
  if (readEventEnvironment().language) names.emplace_back("event.language");
  names.insert(names.end(), {"event.offline", "z", "event.type", "a", "event.subcategory",
                             "event.subtype", "event.workflow"});
  EXPECT_EQ(namesOf(data), names);
  // The overridden environment keeps its place, while the new member goes behind the known ones
  // and before the data. The time is the same value as the event's end.
  EXPECT_THAT(payload.dump(),
              StartsWith(R"({"project":"paint","environment":"other",)"
                         R"("ingesttype":"velmora","time":)" +
                         data["event.dts_end"].dump() + R"(,"extra":true,"data":)"));

  EXPECT_EQ(data["event.category"], "DESKTOP");
  EXPECT_EQ(data["event.session_guid"], "second");
  EXPECT_EQ(data["event.workflow"], "Unknown");
  EXPECT_EQ(data["entity.env"]["offline"], data["event.offline"]);
  // Each payload gets a GUID of its own.
  EXPECT_NE(data["event.guid"], dataOf("{}")["event.guid"]);
}

TEST_F(EventPresetTest, AnEventOverridesTheEngineForItselfAlone) {
  Json before = dataOf("{}");
  // A plain value replaces the engine's, but an object is merged into it: "a" joins the device's
  // members, and "b" stands beside "offline".
  Json data = dataOf(R"({"event.guid":"mine","entity.device":{"a":1},"entity.env":{"b":2}})");
  // Asks for another payload after the override, to show that the merge did not change the
  // attributes that the preset keeps.
  EXPECT_EQ(dataOf("{}")["entity.device"], before["entity.device"]);

  before["entity.device"]["a"] = 1;
  EXPECT_EQ(data["entity.device"], before["entity.device"]);
  EXPECT_EQ(data["entity.env"]["offline"], before["entity.env"]["offline"]);
  EXPECT_EQ(data["entity.env"]["b"], 2);
  EXPECT_EQ(data["event.guid"], "mine");
}

TEST_F(EventPresetTest, MergesTheAttributesOverDataInTheOverride) {
  // The override's data is the base here: its "a" gives way to the event's 1 but keeps its place,
  // and "b" survives. The data also stays where the override has it, so "last" comes after it.
  Json payload = payloadOf(R"({"a":1})", kDoNotValidate, R"({"data":{"a":0,"b":0},"last":0})");
  EXPECT_THAT(payload.dump(), HasSubstr(R"("data":{"a":1,"b":0,"entity.datasdk":)"));
  // The quote closes the value of the last member in the data, which is a string.
  EXPECT_THAT(payload.dump(), EndsWith(R"("},"last":0})"));
  EXPECT_TRUE(payload["data"]["entity.env"].contains("offline"));
}

TEST_F(EventPresetTest, RefusesWhatIsNoObjectOrBreaksARule) {
  // Validates, unlike payloadOf() by default. The override is empty unless given, which counts as
  // none: the event with the bad type gets as far as the rules.
  const auto errorOf = [&](std::string_view event, std::string_view overrides = "") {
    return test::errorOf([&] { preset.getEventPayload(event, 1, overrides); });
  };
  EXPECT_EQ(errorOf(""), ErrorCode::invalid_json);
  EXPECT_EQ(errorOf("[]"), ErrorCode::invalid_json);
  EXPECT_EQ(errorOf("{}", "[]"), ErrorCode::invalid_json);
  EXPECT_EQ(errorOf(R"({"event.type":"Click"})"), ErrorCode::invalid_event_format);

  // The rules apply to the merged result, so a bad common attribute has even an empty event
  // refused.
  preset.addCommonAttribute("event.category", "toaster");
  EXPECT_EQ(errorOf("{}"), ErrorCode::invalid_event_format);
}

TEST_F(EventPresetTest, TheDeepestEventThatIsAcceptedCanStillBeSent) {
  // The object is one level and the brackets are the rest, so nested(3) gives {"a":[[]]}.
  const auto nested = [](int depth) {
    return R"({"a":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  preset.setKvrProfile({{"k", "v"}});
  const std::string stored = preset.getEventPayload(nested(kMaxEventDepth), 1);
  // The event's members lie in the payload's data, and the payload in the list of a batch, which
  // adds three levels: a depth of 3 becomes 6. The limit for events must leave room for this.
  const std::string sent = preset.addUserEntities(stored, true);
  // Shows that the profile was really added, so the check below covers the full text.
  EXPECT_GT(sent.size(), stored.size());
  EXPECT_TRUE(validJSON(R"({"events":[)" + sent + "]}"));

  EXPECT_EQ(test::errorOf([&] { preset.getEventPayload(nested(kMaxEventDepth + 1), 1); }),
            ErrorCode::invalid_json);
}

TEST_F(EventPresetTest, ReplacesMalformedUtf8WhereverItComesFrom) {
  preset.addCommonAttribute("common", "caf\xE9");
  preset.setKvrProfile({{"k", "\xFF"}});
  // Two bytes of an unfinished sequence stand before the hyphen and each becomes a replacement
  // character of its own, while the whole euro sign is kept. Validation does not refuse such text.
  const std::string stored = preset.getEventPayload("{\"own\":\"\xE2\x82-\u20AC\"}", 1);
  const Json data = Json::parse(preset.addUserEntities(stored, true))["data"];

  EXPECT_EQ(data["common"], "caf\uFFFD");
  EXPECT_EQ(data["own"], "\uFFFD\uFFFD-\u20AC");
  EXPECT_THAT(data.dump(), HasSubstr("\"k\":\"\uFFFD\""));
}

TEST_F(EventPresetTest, CommonAttributesArriveUnchangedUntilTheyAreRemoved) {
  preset.addCommonAttribute("path", "old");
  preset.addCommonAttribute("path", R"(C:\new "folder")");
  // Adding several at once keeps a value that is already there, whereas adding a single one
  // replaces it, as the line above does.
  preset.addCommonAttributes({{"path", "ignored"}, {"event.category", "WEB"}, {"q\"", "\n"}});
  Json data = dataOf("{}");
  EXPECT_EQ(data["path"], R"(C:\new "folder")");
  EXPECT_EQ(data["q\""], "\n");
  EXPECT_EQ(data["event.category"], "WEB");

  preset.removeCommonAttribute("event.category");
  // The common attribute only covered the configured category, which returns once it is removed.
  EXPECT_EQ(dataOf("{}")["event.category"], "DESKTOP");
}

TEST_F(EventPresetTest, AddsTheUserOnlyWhenSending) {
  service::oka::Profile profile;
  profile.userId = "user-1";
  profile.accountType = "type1";
  preset.setOkaProfile(profile);
  preset.setKvrProfile({{"k", "v"}});
  // The stored payload never holds the user, even while profiles are set.
  for (const char* name : {"entity.oka", "entity.kvr", "event.user_guid"}) {
    EXPECT_FALSE(dataOf("{}").contains(name)) << name;
  }

  // The event names a user of its own, which shows when the profile takes precedence.
  const std::string stored = R"({"data":{"event.user_guid":"own"}})";
  EXPECT_EQ(preset.addUserEntities(stored, false), stored);
  // The profile's id replaces the event's in the same place, and the entities are appended to the
  // data.
  EXPECT_EQ(preset.addUserEntities(stored, true),
            R"({"data":{"event.user_guid":"user-1","entity.oka":{"accounttype":"type1",)"
            R"("mrkt_perm":"","mrkt_perm_email":""},"entity.kvr":{"k":"v"}}})");

  preset.clearOkaProfile();
  // Without a profile the event's own user stays, but the other entity is still added.
  EXPECT_EQ(preset.addUserEntities(stored, true),
            R"({"data":{"event.user_guid":"own","entity.kvr":{"k":"v"}}})");
  preset.setKvrProfile({});
  // With nothing left to add, the text comes back unchanged.
  EXPECT_EQ(preset.addUserEntities(stored, true), stored);
}

TEST_F(EventPresetTest, TracesTheEventAndItsPayload) {
  const test::LogCapture log;
  const std::string payload = preset.getEventPayload(R"({"a":1})", kDoNotValidate, "{}");
  // The event is traced as it was given, before anything is merged, and the finished payload comes
  // last.
  EXPECT_EQ(log.lines().front(),
            R"(trace: event.preset: In getEventPayload: data={"a":1} config override={})");
  EXPECT_EQ(log.lines().back(), "trace: event.preset: In getEventPayload: event=" + payload);
}

TEST_F(EventPresetTest, EventsAreBuiltWhileThePresetChanges) {
  // Declared before the threads that use it: they join when they are destroyed, in reverse order,
  // and so before this goes.
  std::atomic<bool> done = false;
  const std::jthread changer([&] {
    for (int round = 0; round < 200; ++round) {
      preset.addCommonAttribute("round", std::to_string(round));
      preset.setKvrProfile({{"round", std::to_string(round)}});
    }
    done = true;
  });
  const auto submit = [&] {
    // Runs at least once, even if the changes are over before this thread gets going.
    do {
      // Merges into an object that the engine keeps, the case in which a shared value could be
      // changed under the other thread.
      const std::string payload = preset.getEventPayload(R"({"entity.device":{"a":1}})", 1);
      EXPECT_TRUE(validJSON(preset.addUserEntities(payload, true)));
    } while (!done);
  };
  const std::jthread other(submit);
  // This thread builds events too, so two builders run against one changer.
  submit();
}

}  // namespace
}  // namespace velmora
