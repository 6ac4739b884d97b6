#include "ingest/event/eventwriter.h"

#include <gmock/gmock.h>

#include "core/profiler/sampler.h"
#include "ingest/event/statistics.h"
#include "service/oka/profile.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using debug::Action;
using debug::Item;
using debug::Reason;

/// What `setter` makes of an empty text.
template <typename Value>
std::string written(EventWriter& (EventWriter::*setter)(const Value&), const Value& value) {
  std::string json;
  (EventWriter(json).*setter)(value).write();
  return json;
}

TEST(EventWriterTest, AppendsToTheTextAndSkipsWhatIsEmpty) {
  std::string json = R"({"project":"old"})";
  EventWriter(json)
      .setProject("new")
      .setEventType("")
      .setEventSubtype(" ")
      .setEntityKvr({})
      .setEntityDevice({{"nic_guid", ""}})
      .write();
  EXPECT_EQ(json, R"({"project":"old","project":"new","event.subtype":" ",)"
                  R"("entity.device":{"nic_guid":""}})");
}

TEST(EventWriterTest, DescribesTheUserByTheFirstLanguageAndAccount) {
  const service::oka::Profile profile{
      .accountType = "type1",
      .preferredLanguages = {"de", "en"},
      .serviceAccounts = {{"id1", "code", "level", "status"}, {"id2", "c2", "l2", "s2"}},
      .userId = "user",
      .name = "Not For Events",
      .mrktPerm = "perm",
      .mrktPermEmail = "mailperm",
      .email = "not.for@events.example"};
  EXPECT_EQ(written(&EventWriter::setEntityOka, profile),
            R"({"entity.oka":{"accounttype":"type1","lang":"de","service_code":"code",)"
            R"("service_level":"level","service_status":"status","mrkt_perm":"perm",)"
            R"("mrkt_perm_email":"mailperm"},"event.user_guid":"user","user.service_code":"code",)"
            R"("user.service_level":"level","user.service_status":"status"})");

  EXPECT_EQ(written(&EventWriter::setEntityOka, {}),
            R"({"entity.oka":{"accounttype":"","mrkt_perm":"","mrkt_perm_email":""},)"
            R"("event.user_guid":""})");
}

TEST(EventWriterTest, ReportsTheCountersThatAreNotZeroInOrderWithTheirTotals) {
  debug::CacheStatistics statistics("3", {5, 0, 0, 0, 1});
  statistics.record("3", PipelineKind::Anon, Item::Http, Action::Request, Reason::Error, 2);
  statistics.record("3", PipelineKind::Anon, Item::Http, Action::Request, Reason::Success, 4);
  statistics.record("3", PipelineKind::Anon, Item::Event, Action::Saved, Reason::Success, 40);
  statistics.record("3", PipelineKind::Anon, Item::Event, Action::Sent, Reason::Success, 0);
  statistics.record("4", PipelineKind::Auth, Item::Event, Action::Sent, Reason::Success, 0);
  statistics.record("10", PipelineKind::AuthInvalid, Item::Event, Action::Discarded, Reason::OptOut,
                    1ULL << 40);

  EXPECT_EQ(written(&EventWriter::setEntityDebug, statistics),
            R"({"entity.debug":{"cache":{)"
            R"("10":{"namespace":"secondary","auth_invalid":{"event":{)"
            R"("discarded":{"opt-out":1099511627776,"total":1099511627776}}}},)"
            R"("3":{"namespace":"primary","meta":{"event":{"saved":{"success":5,"total":5}}},)"
            R"("anon":{"event":{"saved":{"success":41,"total":41}},)"
            R"("http":{"request":{"success":4,"error":2,"total":6}}}},)"
            R"("4":{"namespace":"secondary"}}}})");
}

TEST(EventWriterTest, ReportsOnlyTheSeriesThatHoldSamples) {
  const profiler::SampleSeries empty{1h, TimePoint(1s), TimePoint(2s), {}};
  const profiler::SampleSeries full{
      1h, TimePoint(1s), TimePoint(2s + 5us), {{0.1234567, 3600}, {2, 0.5}}};
  const std::string text = R"({"interval":3600000,"dts_start":"1970-01-01T00:00:01.000000Z",)"
                           R"("dts_end":"1970-01-01T00:00:02.000005Z",)"
                           R"("usage":[0.123456,2.0],"duration":[3600.0,0.5]})";

  EXPECT_EQ(written(&EventWriter::setEntityPerf, {empty, empty}), "{}");
  EXPECT_EQ(written(&EventWriter::setEntityPerf, {full, empty}),
            R"({"entity.perf":{"cpu_sampling":)" + text + "}}");
  EXPECT_EQ(written(&EventWriter::setEntityPerf, {empty, full}),
            R"({"entity.perf":{"memory_sampling":)" + text + "}}");
}

}  // namespace
}  // namespace velmora
