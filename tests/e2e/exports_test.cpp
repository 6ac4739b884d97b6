#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "core/filesystem/filesystem.h"
#include "tests/e2e/hosttest.h"
#include "tests/support/waiting.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// The text of all files in a folder.
std::string readFolder(const fs::path& folder) {
  std::string text;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(folder, missing)) text += readFile(entry);
  return text;
}

std::string engineLog() { return readFolder(Filesystem::getLogDirectory(false).native()); }

fs::path hostLogFolder() { return fs::temp_directory_path() / "PexaVelmoraLogs"; }

TEST(LoadingTest, StartsNoThreadAndTouchesNoFile) {
  // All of the user's folders lie in this one.
  const auto files = [] {
    return std::set<fs::path>(fs::recursive_directory_iterator(fs::temp_directory_path()), {});
  };
  const auto filesBefore = files();
  const std::size_t threadsBefore = countThreads();

  const Library library;
  EXPECT_EQ(countThreads(), threadsBefore);
  EXPECT_EQ(files(), filesBefore);
}

TEST_F(HostTest, TellsHowFarItHasGotByItsResults) {
  const auto startWith = [&](const char* guid, const char* project, const char* apiKey) {
    return library.PVInitPexaVelmora(guid, 0, project, apiKey, 0, 0, 0, false, "", 1, 0, -1, 0,
                                     nullptr);
  };
  for (const char* missing : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(startWith(missing, "project", "key"), PVResultInvalidArgument);
    EXPECT_EQ(startWith(configGuid.c_str(), missing, "key"), PVResultInvalidArgument);
    EXPECT_EQ(startWith(configGuid.c_str(), "project", missing), PVResultInvalidArgument);
  }
  EXPECT_EQ(start({.commonData = "[]"}), PVResultInvalidJson);
  EXPECT_EQ(library.submit("early"), PVResultInvalidArgument);

  EXPECT_EQ(start(), PVResultOk);
  EXPECT_EQ(start(), PVResultOk);
  EXPECT_EQ(library.PVVelmoraIngestFlush(), PVResultOk);
  EXPECT_EQ(library.PVVelmoraIngestStop(), PVResultOk);
  EXPECT_EQ(library.submit("running"), PVResultOk);
  EXPECT_EQ(library.PVSetAccessToken(nullptr), PVResultInvalidArgument);
  EXPECT_EQ(library.PVSetKVRProfile("not JSON"), PVResultInvalidJson);

  EXPECT_EQ(library.PVExitVelmora(), PVResultOk);
  EXPECT_EQ(library.submit("late"), PVResultInstanceNotFound);
  EXPECT_EQ(library.cache("late"), PVNoCachedEvent);
}

TEST_F(HostTest, DeliversWhatItStoredOnceItIsOnline) {
  ASSERT_EQ(start({.environment = PVEnvironmentStage, .commonData = R"({"source.name":"Pad"})"}),
            PVResultOk);
  EXPECT_EQ(library.submit("first"), PVResultOk);
  EXPECT_EQ(library.submit("second \xE2\x82\xAC\n"), PVResultOk);
  fillBatch();
  EXPECT_STREQ(library.PVGetVelmoraSessionGUID(), "");
  EXPECT_THAT(service.requests(), IsEmpty());

  ASSERT_TRUE(deliver({"first", "second \xE2\x82\xAC\n"}));
  ReceivedRequest request = service.requests().front();
  EXPECT_THAT(request.url, testing::AllOf(testing::StartsWith("https://"), HasSubstr("stage")));
  EXPECT_EQ(request.headers["x-api-key"], "the-key");
  EXPECT_EQ(request.headers["content-encoding"], "gzip");
  EXPECT_EQ(service.events().front()["project"], "the-project");

  json first = attributesOf("first");
  EXPECT_EQ(first["source.name"], "Pad");
  EXPECT_EQ(first["event.category"], "DESKTOP");
  EXPECT_EQ(first["event.session_guid"], library.PVGetVelmoraSessionGUID());
  EXPECT_EQ(first["event.context_sequence"], "1");

  EXPECT_EQ(engineLog(), "");
  EXPECT_FALSE(fs::exists(hostLogFolder()));
}

TEST_F(HostTest, PostsAnUnbatchedEventOnItsOwn) {
  ASSERT_EQ(start({.batch = 0}), PVResultOk);
  // Once the stored events move, the line is on.
  ASSERT_EQ(library.submit("stored"), PVResultOk);
  ASSERT_TRUE(deliver({"stored"}));

  ASSERT_EQ(library.submit("direct"), PVResultOk);
  EXPECT_TRUE(eventually([&] {
    return std::ranges::any_of(service.requests(), [](const ReceivedRequest& request) {
      const json events = json::parse(request.body)["events"];
      return events.size() == 1 && events[0]["data"].value("content.id", "") == "direct";
    });
  }));
}

TEST_F(HostTest, DeliversEveryFieldAsAStringUnderItsKey) {
  ASSERT_EQ(start({.validate = PVValidationNever}), PVResultOk);
  PVEventData record;
  std::map<std::string, std::string> expected;
#define VELMORA_FILL(member, key) expected[key] = record.member = "{\"" #member "\":1}";
  PV_EVENT_FIELDS(VELMORA_FILL)
#undef VELMORA_FILL

  ASSERT_EQ(library.PVSubmitEvent(&record), PVResultOk);
  ASSERT_TRUE(deliver({record.contentId}));
  json attributes = attributesOf(record.contentId);
  for (const auto& [key, value] : expected) EXPECT_EQ(attributes[key], value) << key;
}

TEST_F(HostTest, RefusesARecordThatItCannotDeliver) {
  ASSERT_EQ(start(), PVResultOk);
  EXPECT_EQ(library.PVSubmitEvent(nullptr), PVResultInvalidArgument);

  PVEventData record{.eventCategory = "WEB", .eventType = ""};
  EXPECT_EQ(library.PVSubmitEvent(&record), PVResultInvalidArgument);
  for (const char* name : {record.eventWorkflow, record.eventSubcategory, record.eventSubtype}) {
    EXPECT_STREQ(name, "");
  }
  EXPECT_EQ(record.eventGuid, nullptr);

  EXPECT_EQ(library.submit("not UTF-8: \xFF"), PVResultUnknown);
  record = Library::event("invalid");
  record.eventType = "Not A Type";
  EXPECT_EQ(library.PVSubmitEvent(&record), PVResultInvalidEventFormat);

  ASSERT_EQ(library.submit("valid"), PVResultOk);
  ASSERT_TRUE(deliver({"valid"}));
  EXPECT_EQ(arrived().size(), 1u);
}

TEST_F(HostTest, KeepsTheDefaultSettingsIfAnotherExportCameFirst) {
  library.PVGetVelmoraSessionGUID();
  ASSERT_EQ(start({.validate = PVValidationNever}), PVResultOk);
  PVEventData record{.eventType = "Not A Type"};
  EXPECT_EQ(library.PVSubmitEvent(&record), PVResultInvalidEventFormat);
}

TEST_F(HostTest, SubmitsACachedEventOnceWithItsLastColumns) {
  ASSERT_EQ(start({.validate = PVValidationNever}), PVResultOk);
  EXPECT_EQ(library.PVCreateNewCacheUsingGID("", nullptr, "", nullptr, "nameless"),
            PVNoCachedEvent);
  const int edited = library.cache("edited");
  const int bare = library.PVCreateNewCacheUsingGID(nullptr, nullptr, nullptr, "only", nullptr);
  const int garbled = library.cache("garbled");
  EXPECT_THAT((std::array{edited, bare, garbled}), testing::ElementsAre(1, 2, 3));
  library.cache("still open");

  const std::pair<const char*, const char*> columns[] = {
      {"tool", "pen"}, {"tool", "\"brush\""}, {"note", nullptr}, {"", "keyless"}, {nullptr, "x"}};
  for (const auto& [key, value] : columns) {
    library.PVUpdateCustomColumnOfCachedEvent(edited, key, value);
  }
  library.PVUpdateCustomColumnOfCachedEvent(garbled, "text", "\xFF");
  library.PVUpdateCustomColumnOfCachedEvent(99, "unknown", "id");
  for (const int id : {garbled, edited, edited, -1, 99, bare}) library.PVSubmitArchivedEvent(id);

  ASSERT_TRUE(deliver({"edited", "0"}));
  EXPECT_EQ(arrived().size(), 2u);
  json attributes = attributesOf("edited");
  EXPECT_EQ(attributes["custom.xx.xxx"], R"({"note":"","tool":"\"brush\""})");
  EXPECT_EQ(attributes["event.workflow"], "Drawing");
  EXPECT_EQ(attributes["event.subcategory"], "Canvas");
  EXPECT_EQ(attributes["event.type"], "edit");
  attributes = attributesOf("0");
  EXPECT_EQ(attributes["custom.xx.xxx"], "{}");
  EXPECT_EQ(attributes["event.subtype"], "only");
  EXPECT_EQ(attributes["event.context_sequence"], "2");
}

TEST_F(HostTest, EchoesAcceptedEventsToTheHostLogWhateverTheirColumnsHold) {
  ASSERT_EQ(start({.commonData = R"({"a":"b"})", .hostLog = 1, .logName = "my app"}), PVResultOk);
  ASSERT_EQ(library.PVSetVelmoraOnline(), PVResultOk);

  const std::string deep = std::string(20'000, '[') + std::string(20'000, ']');
  PVEventData record = Library::event("logged");
  for (const char* columns : {R"({"n":1})", "not JSON", deep.c_str()}) {
    record.customColumns = columns;
    EXPECT_EQ(library.PVSubmitEvent(&record), PVResultOk);
  }
  record = {.eventType = "Refused"};
  EXPECT_EQ(library.PVSubmitEvent(&record), PVResultInvalidEventFormat);
  ASSERT_EQ(library.PVSetVelmoraOnline(), PVResultOk);

  const std::string session = library.PVGetVelmoraSessionGUID();
  const std::string log = readFile(hostLogFolder() / (session + "_MY_APP_PexaVelmoraLog.log"));
  // Once for each time that it went online.
  const std::string commonData = R"(Common Data: {"a":"b"})";
  EXPECT_THAT(log.substr(log.find(commonData) + 1), HasSubstr(commonData));
  EXPECT_THAT(log, HasSubstr(R"(        "n": 1)"));
  EXPECT_THAT(log, HasSubstr(R"("custom.xx.xxx": "not JSON")"));
  EXPECT_THAT(log, HasSubstr(R"("custom.xx.xxx": "[[[)"));
  EXPECT_THAT(log, Not(HasSubstr("Refused")));
}

TEST_F(HostTest, DeliversTheEventsOfASignedInUserWithTheProfile) {
  service.addUser("secret-token", {{"account_type", "type1"}, {"userId", "ann@home.test"}});
  ASSERT_EQ(start({.sdkLog = true, .auth = 1}), PVResultOk);
  ASSERT_EQ(library.submit("before signing in"), PVResultOk);
  ASSERT_EQ(library.PVSetKVRProfile(R"({"plan":"gold"})"), PVResultOk);
  ASSERT_EQ(library.PVSetAccessToken("secret-token"), PVResultOk);

  ASSERT_TRUE(deliver({"before signing in"}));
  json attributes = attributesOf("before signing in");
  EXPECT_EQ(attributes["event.user_guid"], "ann@home.test");
  EXPECT_EQ(attributes["entity.oka"]["accounttype"], "type1");
  EXPECT_EQ(attributes["entity.kvr"], json({{"plan", "gold"}}));

  ASSERT_TRUE(eventually([] { return engineLog().find("Http response") != std::string::npos; }));
  for (const char* secret : {"secret-token", "the-key"}) {
    EXPECT_EQ(engineLog().find(secret), std::string::npos) << secret;
  }
}

TEST_F(HostTest, DiscardsTheEventsOfAUserWhoIsNotToBeTracked) {
  service.addUser("opted-out", {{"account_type", "type1"}, {"userId", "a@b.test"}}, "Opt-out");
  // The engine on its own would allow this account.
  service.addUser("other-type", {{"account_type", "type3"}, {"userId", "a@velmora.example"}});
  service.addUser("willing", {{"account_type", "type1"}, {"userId", "c@b.test"}});
  ASSERT_EQ(start({.auth = 1}), PVResultOk);
  ASSERT_EQ(library.PVSetVelmoraOnline(), PVResultOk);

  const auto eventuallyGives = [&](int result) {
    return eventually([&] { return library.submit("unwanted") == result; });
  };
  for (const char* token : {"opted-out", "other-type"}) {
    SCOPED_TRACE(token);
    ASSERT_EQ(library.PVSetAccessToken(""), PVResultOk);
    ASSERT_TRUE(eventuallyGives(PVResultOk));
    ASSERT_EQ(library.PVSetAccessToken(token), PVResultOk);
    ASSERT_TRUE(eventuallyGives(PVResultOptOut));
  }

  ASSERT_EQ(library.PVSetAccessToken("willing"), PVResultOk);
  ASSERT_TRUE(eventually([&] { return library.submit("wanted") == PVResultOk; }));
  ASSERT_TRUE(deliver({"wanted"}));
  EXPECT_EQ(arrived().count("unwanted"), 0u);
}

TEST_F(HostTest, RefusesTheEventsOfAUserWithoutConsent) {
  ASSERT_EQ(start({.consent = PVConsentFalse, .auth = 1}), PVResultOk);
  EXPECT_TRUE(eventually([&] { return library.submit("unwanted") == PVResultOptOut; }));
}

TEST_F(HostTest, KeepsItsEventsFromAServerWithABadCertificate) {
  const auto failures = [] {
    const std::string log = engineLog();
    int count = 0;
    for (std::size_t at = 0; (at = log.find("Will retry", at + 1)) != log.npos;) ++count;
    return count;
  };
  for (const Certificate certificate : {Certificate::Untrusted, Certificate::WrongName}) {
    service.present(certificate);
    const int before = failures();
    ASSERT_EQ(start({.sdkLog = true}), PVResultOk);
    ASSERT_EQ(library.submit("kept"), PVResultOk);
    fillBatch();
    ASSERT_EQ(library.PVSetVelmoraOnline(), PVResultOk);
    ASSERT_TRUE(eventually([&] { return failures() > before; }));
    // A new start does not wait for the time of the retry.
    ASSERT_EQ(library.PVExitVelmora(), PVResultOk);
    EXPECT_THAT(service.requests(), IsEmpty());
  }

  service.present(Certificate::Valid);
  ASSERT_EQ(start(), PVResultOk);
  EXPECT_TRUE(deliver({"kept"}));
}

TEST_F(HostTest, SwitchesOnlineAndOfflineWhileOtherThreadsSubmit) {
  ASSERT_EQ(start({.hostLog = 1}), PVResultOk);
  Labels labels;
  for (int i = 0; i < 600; ++i) labels.push_back(std::to_string(i));

  std::atomic<std::size_t> next = 0;
  const auto submit = [&] {
    for (std::size_t i = 0; (i = next++) < labels.size();) {
      const char* const guid = library.PVGetVelmoraSessionGUID();
      const std::string copy = guid;
      EXPECT_THAT(copy.size(), testing::AnyOf(0u, 36u));
      if (i % 2) {
        EXPECT_EQ(library.submit(labels[i]), PVResultOk);
      } else {
        library.PVSubmitArchivedEvent(library.cache(labels[i].c_str()));
      }
      EXPECT_EQ(guid, copy);
    }
  };
  {
    const std::jthread threads[] = {std::jthread(submit), std::jthread(submit),
                                    std::jthread(submit)};
    while (next < labels.size()) {
      EXPECT_EQ(library.PVSetVelmoraOnline(), PVResultOk);
      EXPECT_EQ(library.PVSetVelmoraOffline(), PVResultOk);
    }
  }

  ASSERT_TRUE(deliver(labels));
  std::set<std::string> sequences;
  for (auto& [label, attributes] : arrived()) {
    sequences.insert(attributes["event.context_sequence"].get<std::string>());
  }
  EXPECT_EQ(sequences.size(), labels.size());
}

}  // namespace
}  // namespace velmora::test
