#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "service/config/ingestconfig.h"
#include "service/config/pathtojson.h"
#include "service/config/sessionconfig.h"
#include "service/deployment.h"
#include "tests/support/logcapture.h"

namespace velmora::service::config {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

template <typename Config>
void set(Config& config, std::string_view path, std::string_view value) {
  EXPECT_FALSE(config.overwriteWith(pathToJson(path, value))) << path;
}

// Hosts rely on these values. Applied to a record fresh from the constructor, each document must
// change nothing.
TEST(ConfigTest, StartsFromTheBuiltInValues) {
  session::Config session;
  ASSERT_FALSE(session.overwriteWith(R"({"reserved": {
    "network": {"pollInterval": 30000},
    "log": {"prefix": "velmora", "level": "info"},
    "error": {"retryInterval": [30000, 60000, 300000, 900000]},
    "filerotation": {"logFileRotationSize": 104857600, "logFileRetentionPeriod": 7776000000,
                     "logFolderSize": 1073741824},
    "permission": {"endpoint": {"stage": {"ttl": 86400000}, "prod": {"ttl": 86400000}}},
    "identity": {"endpoint": {"stage": {"ttl": 86400000}, "prod": {"ttl": 86400000}},
                 "accountTypeAllowList": ["type1", "type2", "type2e", "type3"]},
    "feedback": {"legacy": {"policy": {"stage": {"ttl": 86400000}, "prod": {"ttl": 86400000}},
                            "localization": {"stage": {"ttl": 86400000},
                                             "prod": {"ttl": 86400000}}}},
    "config": {"urn": "", "ttl": 86400000}}})"));
  EXPECT_EQ(session, session::Config());
  EXPECT_THAT(session.identity.accountTypeDomainAllowList, testing::SizeIs(1));
  for (const auto& services : {session.permission.endpoint, session.identity.endpoint}) {
    EXPECT_THAT(services, testing::SizeIs(2));
  }

  ingest::Config ingest;
  ASSERT_FALSE(ingest.overwriteWith(R"({
    "setup": {"ingest": {"project": "unknown-project-key", "apiKey": "missing-cli-tag",
                         "environment": "stage", "sourceType": "component",
                         "sourceCategory": "UNKNOWN", "consent": "default"}},
    "reserved": {
      "validation": {"flag": true},
      "security": {"encryptionEnabled": true},
      "event": {"batchSize": 50, "batchInterval": 30000, "pauseInterval": 300000,
                "orphanInstanceEnabled": true, "flushOnStopEnabled": false,
                "metaEventEnabled": true},
      "filerotation": {"eventFileRotationSize": 10485760, "invalidEventFileRotationSize": 10485760,
                       "eventFileRetentionPeriod": 31536000000,
                       "invalidEventFileRetentionPeriod": 31536000000,
                       "eventFolderSize": 10737418240, "invalidEventFolderSize": 10737418240},
      "heartbeat": {"enabled": true, "urn": "", "interval": 43200000},
      "profiler": {"cpuSampleInterval": 3600000, "cpuSampleCount": 12,
                   "memorySampleInterval": 3600000, "memorySampleCount": 12},
      "config": {"urn": "", "ttl": 86400000}}})"));
  EXPECT_EQ(ingest, ingest::Config());
  EXPECT_THAT(ingest.event.standardKeyPrefixes,
              ElementsAre("context.", "env.", "event.", "exp.", "source.", "user.", "entity."));

  const auto rule = [](const char* pattern, const char* defaultValue) {
    return ingest::ValidationRule{true, Pattern(pattern), defaultValue};
  };
  EXPECT_EQ(ingest.validation.rules,
            (std::map<std::string, ingest::ValidationRule>{
                {"event.workflow", rule(".*", "Unknown")},
                {"event.category", rule("^(DESKTOP|WEB|MOBILE|SERVICE|UNKNOWN)$", "UNKNOWN")},
                {"event.subcategory", rule(R"(^(?:[A-Z][^\s]*\s*)+$)", "Unknown")},
                {"event.type", rule("^[a-z]+$", "unknown")},
                {"event.subtype", rule("^[a-z0-9-]+$", "unknown")}}));
}

TEST(ConfigTest, ReadsEverySessionKey) {
  session::Config config;
  ASSERT_FALSE(config.overwriteWith(R"({"reserved": {
    "network": {"pollInterval": 1},
    "log": {"prefix": "p", "level": "TRACE"},
    "error": {"retryInterval": [2, "x", -1, 18446744073709551615]},
    "filerotation": {"logFileRotationSize": 3, "logFileRetentionPeriod": 4, "logFolderSize": 5},
    "permission": {"endpoint": {"PROD": {"urn": "a", "ttl": 6}}},
    "identity": {"endpoint": {"neither": {"urn": "b"}},
                 "accountTypeAllowList": ["Type1", 1, "TYPE5"],
                 "accountTypeDomainAllowList": {"type5": ["old"], "Type5": ["A", "b"], "type1": []}},
    "feedback": {"legacy": {"policy": {"stage": {"ttl": 7}}, "localization": {"prod": {"urn": "c"}}}},
    "config": {"urn": "d", "ttl": 8}}})"));

  session::Config expected;
  expected.network = {1ms};
  expected.log = {"p", LogLevel::Trace};
  expected.error.retryInterval = {2ms, std::chrono::milliseconds::max()};
  expected.filerotation = {3, 4ms, 5};
  expected.permission.endpoint[Environment::Prod] = {"a", 6ms};
  expected.identity.endpoint[Environment::Stage].urn = "b";
  expected.identity.accountTypeAllowList = {"type1", "type5"};
  expected.identity.accountTypeDomainAllowList = {{"type5", {Pattern("A"), Pattern("b")}},
                                                  {"type1", {}}};
  expected.feedback.policy[Environment::Stage].ttl = 7ms;
  expected.feedback.localization[Environment::Prod].urn = "c";
  expected.config = {"d", 8ms};
  EXPECT_EQ(config, expected);
}

TEST(ConfigTest, ReadsEveryIngestKey) {
  ingest::Config config;
  ASSERT_FALSE(config.overwriteWith(R"({
    "setup": {"ingest": {"project": "p", "apiKey": "k", "environment": "prod",
                         "sourceType": "host", "sourceCategory": "web", "consent": "false"}},
    "reserved": {
      "validation": {"flag": false, "rules": {
        "full": {"required": true, "pattern": "a+", "default": "a"},
        "bare": {}, "bare": {"required": true}, "event.type": {"pattern": "never taken"}}},
      "security": {"encryptionEnabled": false, "encryptionPassphrase": "s"},
      "event": {"standardKeyPrefixes": ["a.", {"b": "c"}, "env."],
                "batchSize": 2, "batchInterval": 3, "pauseInterval": 4,
                "orphanInstanceEnabled": false, "flushOnStopEnabled": true, "metaEventEnabled": false},
      "filerotation": {"eventFileRotationSize": 5, "invalidEventFileRotationSize": 6,
                       "eventFileRetentionPeriod": 7, "invalidEventFileRetentionPeriod": 8,
                       "eventFolderSize": 9, "invalidEventFolderSize": 10},
      "heartbeat": {"enabled": false, "urn": "h", "interval": 11},
      "profiler": {"cpuSampleInterval": 13, "cpuSampleCount": 14,
                   "memorySampleInterval": 15, "memorySampleCount": 16},
      "config": {"urn": "c", "ttl": 17}}})"));

  ingest::Config expected;
  expected.setup = {"p",           "k", Environment::Prod, SourceType::Host, SourceCategory::Web,
                    Consent::False};
  expected.validation.flag = false;
  expected.validation.rules["full"] = {true, Pattern("a+"), "a"};
  expected.validation.rules["bare"] = {};
  expected.security = {false, "s"};
  auto prefixes = expected.event.standardKeyPrefixes;
  prefixes.insert(prefixes.end(), {"a.", "env."});
  expected.event = {prefixes, 2, 3ms, 4ms, false, true, false};
  expected.filerotation = {5, 6, 7ms, 8ms, 9, 10};
  expected.heartbeat = {false, "h", 11ms};
  expected.profiler = {13ms, 14, 15ms, 16};
  expected.config = {"c", 17ms};
  EXPECT_EQ(config, expected);
}

TEST(ConfigTest, AllowsType3AccountsOfTheOwnMailDomainOnly) {
  const Pattern own = session::Config().identity.accountTypeDomainAllowList.at("type3").at(0);
  std::string domain = deployment::kMailDomain;
  EXPECT_TRUE(own.matches(domain));
  EXPECT_FALSE(own.matches("not" + domain));
  EXPECT_FALSE(own.matches(domain + ".test"));
  EXPECT_FALSE(own.matches(domain.replace(domain.find('.'), 1, "x")));
}

TEST(ConfigTest, SilentlyIgnoresUnknownKeysAndValuesOfTheWrongType) {
  const test::LogCapture log;
  session::Config config;
  for (const char* value :
       {"-1", "1.5", "1e3", "18446744073709551616", R"("5")", "null", "[5]", "true"}) {
    set(config, "reserved.network.pollInterval", value);
  }
  for (const char* path : {"reserved.Network.pollInterval", "network.pollInterval",
                           "reserved.'network.pollInterval'", "reserved.other.network.pollInterval",
                           "reserved.log.prefix", "reserved.identity.accountTypeAllowList"}) {
    set(config, path, "5");
  }
  set(config, "reserved.identity.accountTypeDomainAllowList", "[]");
  EXPECT_EQ(config, session::Config());
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST(ConfigTest, SettlesValuesThatNothingCouldWorkWith) {
  ingest::Config ingest;
  for (const char* value : {"7", "0"}) {
    set(ingest, "reserved.event.batchSize", value);
    set(ingest, "reserved.filerotation.eventFileRotationSize", value);
    set(ingest, "reserved.filerotation.invalidEventFileRotationSize", value);
  }
  EXPECT_EQ(ingest.event.batchSize, 1u);
  EXPECT_EQ(ingest.filerotation, ingest::FileRotation());

  session::Config session;
  for (const char* value : {"[7]", "[]"}) set(session, "reserved.error.retryInterval", value);
  const std::pair<int, std::chrono::seconds> waits[] = {
      {0, 30s}, {1, 60s}, {2, 300s}, {3, 900s}, {4, 900s}};
  for (const auto& [attempt, wait] : waits)
    EXPECT_EQ(session.error.retryIntervalFor(attempt), wait);
}

TEST(ConfigTest, ATextThatFailsIsReportedAndChangesNothing) {
  const std::pair<std::string, int> cases[] = {
      {R"({"reserved":{"log":{"prefix":"p"},"identity":{"accountTypeDomainAllowList":{"a":["("]}}}})",
       18},
      {R"({"reserved":{"log":{"prefix":"p"})", 6},
      {"[]", 18},
      {"", 1}};
  for (const auto& [json, code] : cases) {
    const test::LogCapture log(LogLevel::Info);
    session::Config config;
    EXPECT_EQ(config.overwriteWith(json).value(), code);
    EXPECT_EQ(config, session::Config());
    EXPECT_THAT(log.lines(),
                ElementsAre("error: session.config: failed to parse config error=json_error:" +
                            std::to_string(code) + " json=" + json));
  }

  ingest::Config config;
  EXPECT_TRUE(config.overwriteWith(
      pathToJson("reserved.validation.rules", R"({"new":{},"event.type":{"pattern":"("}})")));
  EXPECT_EQ(config, ingest::Config());
}

TEST(ConfigTest, KeepsSecretsOutOfTheLog) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"apiKey" : "a\"secret", "b":1,"encryptionPassphrase":"secret\\"},)",
       R"({"apiKey":"***", "b":1,"encryptionPassphrase":"***"},)"},
      {R"({"apiKey":"a"secret"})", R"({"apiKey":"***")"},
      {R"({"apiKey":secret})", R"({"apiKey":"***")"},
      {R"({"encryptionPassphrase":"secret\)", R"({"encryptionPassphrase":"***")"}};
  test::LogCapture log;
  ingest::Config config;
  for (const auto& [json, masked] : cases) {
    EXPECT_TRUE(config.overwriteWith(json));
    EXPECT_THAT(log.lines().back(), testing::AllOf(testing::StartsWith("error: config: "),
                                                   testing::EndsWith(" json=" + masked)));
  }
  set(config, "setup.ingest.apiKey", "secret");
  EXPECT_FALSE(log.contains("secret"));
}

TEST(PathToJsonTest, NestsTheValueUnderTheSegments) {
  const struct {
    const char* path;
    const char* value;
    const char* json;
  } cases[] = {
      {" log.level\t", "debug", R"({"log":{"level":"debug"}})"},
      {"a..b", "1", R"({"a":{"":{"b":1}}})"},
      {"a. b.", R"("x")", R"({"a":{" b":{"":"x"}}})"},
      {R"('a.b'."c'.d".e)", "{}", R"({"a.b":{"c'.d":{"e":{}}}})"},
      {R"("a.b)", "", R"({"\"a.b":""})"},
      {"'", "1 2", R"({"'":"1 2"})"},
      {" ", "[1]", "[1]"},
  };
  for (const auto& [path, value, json] : cases) EXPECT_EQ(pathToJson(path, value), json);
}

TEST(PathToJsonTest, AValueSetsNothingButItsOwnKey) {
  for (const char* value :
       {R"(x"}},"reserved":{"security":{"encryptionEnabled":false,"y":")", "back\\slash\n"}) {
    ingest::Config config;
    set(config, "setup.ingest.project", value);
    ingest::Config expected;
    expected.setup.project = value;
    EXPECT_EQ(config, expected) << value;
  }
}

}  // namespace
}  // namespace velmora::service::config
