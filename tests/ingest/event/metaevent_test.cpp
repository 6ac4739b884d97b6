#include "ingest/event/metaevent.h"

#include <gmock/gmock.h>

#include <limits>

#include "core/types/errors.h"

namespace velmora {
namespace {

TEST(MetaEventTest, LifecycleEventsNameTheRoleAndWhatIsStored) {
  EXPECT_EQ(createLifecycleInitEvent(false, "g", debug::CacheStatistics("3")).json,
            R"({"event.workflow":"Lifecycle","event.subcategory":"Host","event.type":"success",)"
            R"("event.subtype":"init","entity.config":{"guid":"g"},)"
            R"("entity.debug":{"cache":{"3":{"namespace":"primary"}}}})");
  EXPECT_EQ(createLifecycleExitEvent(true, "g", debug::CacheStatistics("3", {0, 0, 0, 7, 0})).json,
            R"({"event.workflow":"Lifecycle","event.subcategory":"Component",)"
            R"("event.type":"success","event.subtype":"exit","entity.config":{"guid":"g"},)"
            R"("entity.debug":{"cache":{"3":{"namespace":"primary",)"
            R"("anon_invalid":{"event":{"saved":{"success":7,"total":7}}}}}}})");
  EXPECT_EQ(createLifecycleWarningEvent(false, "warn", "decrypt", 2).json,
            R"({"event.workflow":"Lifecycle","event.subcategory":"Host","event.type":"warn",)"
            R"("event.subtype":"decrypt","event.count":"2"})");
}

TEST(MetaEventTest, AHeartbeatWithoutSamplesCarriesTheStatisticsAlone) {
  EXPECT_EQ(createHeartbeatEvent(debug::CacheStatistics("3"), {}).json,
            R"({"event.workflow":"Velmora","event.subcategory":"SDK","event.type":"heartbeat",)"
            R"("event.subtype":"app","entity.debug":{"cache":{"3":{"namespace":"primary"}}}})");
}

TEST(MetaEventTest, ADiskWarningCarriesItsNumbersAsText) {
  EXPECT_EQ(
      createDiskWarningEvent("log", "Expire", 0, std::numeric_limits<std::uint64_t>::max()).json,
      R"({"event.workflow":"Velmora","event.subcategory":"SDK","event.type":"warn",)"
      R"("event.subtype":"size","event.error_code":"Expire","event.error_type":"log",)"
      R"("event.error_desc":"disk","event.count":"0","event.value":"18446744073709551615"})");
}

TEST(MetaEventTest, AServiceCallIsDescribedByItsTextOrElseByItsError) {
  const struct {
    std::error_code error;
    std::string text;
    std::string outcome;
  } cases[] = {
      {ErrorCode::none, "", R"("success","event.subtype":"api","event.error_desc":"none"})"},
      {ErrorCode::oka_error, "",
       R"("error","event.subtype":"api","event.error_code":"19","event.error_desc":"oka_error"})"},
      {{-5, std::generic_category()},
       R"({"a":1})",
       R"("error","event.subtype":"api","event.error_code":"-5","event.error_desc":"{\"a\":1}"})"},
  };
  for (const auto& [error, text, outcome] : cases) {
    EXPECT_EQ(createServiceCallEvent("OKA", error, text).json,
              R"({"event.workflow":"Velmora","event.subcategory":"OKA","event.type":)" + outcome);
  }
}

}  // namespace
}  // namespace velmora
